/*
 * Drives the editor session end to end through a shared fixture. Each test loads a generated
 * controller order into a Logic plug-in file, then clicks controls, changes the parameter
 * selection or fires page actions. It then compares the slot list, slot origins, shown page, panel
 * labels, alerts and selected row with expected values. Slot contents become "<ParamNum>
 * <Parameter>" strings and origins "<page>/<control>" strings, so whole documents compare as
 * string lists. Test rows use 1 for instrument mode and 0 for insert/effect mode: a 37-slot
 * instrument home page with 12-slot extra pages, and 8-slot insert/effect pages.
 */
#include "editor/EditorSession.h"
#include "model/ControllerLayout.h"
#include "support/SessionFixture.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
using Alert = QPair<QString, QString>;

// The parameter table after loading: the blank entry, then these five.
const QStringList Unique{"-1", "1 Alpha", "2 Bravo", "3 Charlie", "4 Delta", "5 Echo"};

// Casts the int mode used in test rows to PluginMode and asks the layout for the total slot count.
// For example, mode 1 with 2 pages gives 49, which matches the add-page row that starts the new
// page at slot 49.
int slotsFor(int mode, int pages)
{
    return ControllerLayout::slotCount(static_cast<PluginMode>(mode), pages);
}

// Every slot named after its index: "<100+i> S<i>".
QStringList namedOrder(int count)
{
    // Distinct names let a test tell every slot apart after swaps, moves and deletions. Slot 5
    // holds "105 S5", so a panel label "S5" shows which slot a parameter came from.
    QStringList order;
    for (int i = 0; i < count; ++i)
        order << QStringLiteral("%1 S%2").arg(100 + i).arg(i);
    return order;
}

// "-1" is the blank parameter-table entry. After loading, such a slot reads back as "0 -", which
// is why tests rewrite these strings before comparing.
QStringList emptyOrder(int count)
{
    QStringList order;
    for (int i = 0; i < count; ++i)
        order << QStringLiteral("-1");
    return order;
}

// What each slot holds: "<ParamNum> <Parameter>".
QStringList contents(const MappingDocument &document)
{
    // Joins number and name with one space, the same shape as namedOrder's entries and Unique's
    // named entries.
    QStringList out;
    for (const ParameterEntry &slot : document.slotList())
        out << slot.paramNum + QLatin1Char(' ') + slot.parameter;
    return out;
}

// Where each slot was made: "<VexlanPage>/<VexlanControlNo>".
QStringList origins(const MappingDocument &document)
{
    // Origins are checked apart from contents because exchanges and page moves change what slots
    // hold but must leave each slot's page/control pair in place.
    QStringList out;
    for (const ParameterEntry &slot : document.slotList())
        out << QStringLiteral("%1/%2").arg(slot.vexlanPage).arg(slot.vexlanControlNo);
    return out;
}

// A home folder with one Logic plug-in and the session over it.
struct Editor : SessionFixture
{
    const MappingDocument &document() const { return session.document(); }
    EditController &edits() { return session.edits(); }
    // Before anything is loaded this reads "page 0 of 0", which the no-load test relies on.
    QString pageState() const
    {
        return QStringLiteral("page %1 of %2")
            .arg(session.currentPage())
            .arg(session.document().pageCount());
    }

    // Every load uses the same table, so row numbers in the selection tests refer to Unique: row 0
    // is the blank entry, row 1 is Alpha and row 5 is Echo.
    bool load(int mode, const QStringList &order) { return SessionFixture::load(mode, order, Unique); }
    // Fills every slot of a layout with the given page count with a distinct named entry from
    // namedOrder.
    bool loadNamed(int mode, int pages) { return load(mode, namedOrder(slotsFor(mode, pages))); }
    // Empty when no row is selected, as after a filter that matches nothing.
    std::optional<int> selectedRow() const { return session.selectedParameterRow(); }
};

// Wraps a row number so it compares directly with the optional that selectedRow() returns.
std::optional<int> row(int r)
{
    return r;
}
} // namespace

// Groups the tests by area: control clicks and parameter selection, then page editing, then
// navigation and help.
class TestEditing : public QObject
{
    Q_OBJECT
private slots:
    void clickTargetsSlotOfPageShown_data();
    void clickTargetsSlotOfPageShown();
    void insertEffectRefusesOtherControls_data();
    void insertEffectRefusesOtherControls();
    void blankEntryClearsAndStaysSelected();
    void lastRowStaysSelectedAndDuplicatesAreAllowed();
    void assignsRowAsDisplayed_data();
    void assignsRowAsDisplayed();
    void searchMatchingNothingAssignsNothing();
    void swapTwiceRestores();
    void nothingHappensBeforeLoading_data();
    void nothingHappensBeforeLoading();

    void addPageAppendsEmptyPage_data();
    void addPageAppendsEmptyPage();
    void deletePageClosesUp_data();
    void deletePageClosesUp();
    void deleteHomePageRefused_data();
    void deleteHomePageRefused();
    void clearAllLeavesEmptyHomePage_data();
    void clearAllLeavesEmptyHomePage();
    void movePageExchangesContents_data();
    void movePageExchangesContents();
    void movePageLeavesSelectionWhereItWas();
    void movePageOutsideLayoutRefused_data();
    void movePageOutsideLayoutRefused();
    void movePageOntoItselfDoesNothing_data();
    void movePageOntoItselfDoesNothing();
    void addThenDeleteRestores_data();
    void addThenDeleteRestores();

    void navigationClamps_data();
    void navigationClamps();
    void instructions_data();
    void instructions();
};

// Each row names the control to click and the slot it must fill. Encoders and buttons are paged:
// instrument page 2 starts at 37 and page 3 at 49. So encoder 1 on page 3 gives 49, and button 4
// gives 49 + 11 = 60. Faders, pan knobs and LED buttons fill the same home slot on every page;
// fader 1 gives 12 even on page 3.
void TestEditing::clickTargetsSlotOfPageShown_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("slot");

    QTest::newRow("instrument p3 encoder 1") << 1 << 3 << 3 << "Encoder 1" << 49;
    QTest::newRow("instrument p3 button 4") << 1 << 3 << 3 << "Button 4" << 60;
    QTest::newRow("instrument p3 fader 1") << 1 << 3 << 3 << "Fader 1" << 12;
    QTest::newRow("instrument p2 encoder 1") << 1 << 3 << 2 << "Encoder 1" << 37;
    QTest::newRow("instrument p2 button 1") << 1 << 3 << 2 << "Button 1" << 45;
    QTest::newRow("instrument p4 fader 9") << 1 << 4 << 4 << "Fader 9" << 20;
    QTest::newRow("instrument p2 LED 4") << 1 << 3 << 2 << "LED button 4" << 32;
    QTest::newRow("instrument p3 pan knob 1") << 1 << 3 << 3 << "Pan knob 1" << 21;
    QTest::newRow("instrument home encoder 1") << 1 << 3 << 1 << "Encoder 1" << 0;
    QTest::newRow("instrument home button 4") << 1 << 3 << 1 << "Button 4" << 11;
    QTest::newRow("instrument home fader 9") << 1 << 3 << 1 << "Fader 9" << 20;
    QTest::newRow("instrument home LED 8") << 1 << 3 << 1 << "LED button 8" << 36;
    // Insert/effect pages hold 8 slots, so encoder 1 on page 3 gives 2 × 8 = 16 and encoder 8
    // gives 23.
    QTest::newRow("insert/effect p3 encoder 1") << 0 << 3 << 3 << "Encoder 1" << 16;
    QTest::newRow("insert/effect p3 encoder 8") << 0 << 3 << 3 << "Encoder 8" << 23;
    QTest::newRow("insert/effect p2 encoder 1") << 0 << 3 << 2 << "Encoder 1" << 8;
    QTest::newRow("insert/effect home encoder 1") << 0 << 3 << 1 << "Encoder 1" << 0;
    QTest::newRow("insert/effect home encoder 8") << 0 << 3 << 1 << "Encoder 8" << 7;
}

void TestEditing::clickTargetsSlotOfPageShown()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(int, slot);

    Editor editor;
    // Starting with every slot blank makes the one changed slot easy to spot in the comparison.
    QVERIFY(editor.load(mode, emptyOrder(slotsFor(mode, pages))));
    editor.session.showPage(page);
    // Row 1 is Alpha because row 0 of the table is the blank entry.
    editor.session.selectParameterRow(1); // Alpha
    const int clicked = controlNamed(control);
    QVERIFY(clicked >= 0);

    editor.session.clickControl(clicked);

    QStringList expected = emptyOrder(slotsFor(mode, pages));
    // Loaded blank slots read back as "0 -", not as the "-1" that was written.
    expected.replaceInStrings(QStringLiteral("-1"), QStringLiteral("0 -"));
    expected[slot] = QStringLiteral("1 Alpha");
    QCOMPARE(contents(editor.document()), expected);
    // Clicking does not change the shown page or the page count.
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %2").arg(page).arg(pages));
    // The panel shows the page again, with the parameter under the control.
    QCOMPARE(editor.session.panel().labelText[clicked], QStringLiteral("Alpha"));
    QCOMPARE(editor.session.panel().slot[clicked], slot);
    // Assigning moves the selection down one row, from Alpha at 1 to Bravo at 2, so the next click
    // places the next parameter.
    QCOMPARE(editor.selectedRow(), row(2));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestEditing::insertEffectRefusesOtherControls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");

    // Only encoders are accepted in insert/effect mode. Buttons, faders, pan knobs and LED buttons
    // are refused on every page tried, home included.
    QTest::newRow("home, button 1") << 1 << "Button 1";
    QTest::newRow("page 2, button 4") << 2 << "Button 4";
    QTest::newRow("page 3, fader 1") << 3 << "Fader 1";
    QTest::newRow("home, fader 9") << 1 << "Fader 9";
    QTest::newRow("page 2, pan knob 1") << 2 << "Pan knob 1";
    QTest::newRow("home, LED 8") << 1 << "LED button 8";
}

void TestEditing::insertEffectRefusesOtherControls()
{
    QFETCH(int, page);
    QFETCH(QString, control);

    Editor editor;
    // Named slots are used so that any write a refused click made would show up in the comparison.
    QVERIFY(editor.loadNamed(0, 3));
    editor.session.showPage(page);
    editor.session.selectParameterRow(2);
    const QStringList before = contents(editor.document());
    const int clicked = controlNamed(control);
    QVERIFY(clicked >= 0);

    editor.session.clickControl(clicked);

    QCOMPARE(editor.alerts.alerts,
             QVector<Alert>{
                 Alert("Not allowable in Insert/Effects mode",
                       "Sorry, but the control you clicked is unavailable in Insert/Effect mode")});
    QCOMPARE(contents(editor.document()), before);
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of 3").arg(page));
    // A refused click leaves the selection where it was instead of moving it down.
    QCOMPARE(editor.selectedRow(), row(2));
}

void TestEditing::blankEntryClearsAndStaysSelected()
{
    Editor editor;
    QVERIFY(editor.loadNamed(1, 2));
    editor.session.showPage(2);
    QStringList expected = contents(editor.document());
    // Selecting the blank entry makes each click clear a slot rather than assign a parameter.
    editor.session.selectParameterRow(0);

    // Repeated clicks clear one control after another.
    for (const int control : {0, 1, 20}) {
        editor.session.clickControl(control);
        // On instrument page 2, control indices below 12 are paged and land at 37 + index. So
        // control 0 clears slot 37 and control 1 clears slot 38, while home-only control 20 clears
        // slot 20.
        expected[control < 12 ? 37 + control : control] = QStringLiteral("0 -");
        QCOMPARE(contents(editor.document()), expected);
        // Unlike a parameter row, the blank entry does not move the selection on.
        QCOMPARE(editor.selectedRow(), row(0));
    }
    QCOMPARE(editor.session.panel().labelText[0], QStringLiteral("-"));
}

void TestEditing::lastRowStaysSelectedAndDuplicatesAreAllowed()
{
    Editor editor;
    QVERIFY(editor.loadNamed(1, 1));
    QStringList expected = contents(editor.document());
    // With the blank entry plus five parameters, the last row is 5.
    const int last = editor.session.parameterView().rowCount() - 1;
    editor.session.selectParameterRow(last); // Echo

    // Control 0 is encoder 1 (slot 0) and control 12 is fader 1 (slot 12). The selection cannot
    // move past the last row, so both get Echo.
    editor.session.clickControl(0);
    editor.session.clickControl(12);
    expected[0] = expected[12] = QStringLiteral("5 Echo");
    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(editor.selectedRow(), row(last));

    // Alpha onto two controls, one after the other: it stays on both.
    editor.session.selectParameterRow(1);
    editor.session.clickControl(5);
    // Alpha must be selected again because the first assignment moved the selection to Bravo.
    editor.session.selectParameterRow(1);
    editor.session.clickControl(30);
    // Placing Alpha on a second control leaves the earlier copy in slot 5.
    expected[5] = expected[30] = QStringLiteral("1 Alpha");
    QCOMPARE(contents(editor.document()), expected);
}

void TestEditing::assignsRowAsDisplayed_data()
{
    // Selected rows are positions in the filtered and sorted view, not in the source table. Each
    // assignment takes the row as shown and then moves down within that view.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("sortColumn"); // -1: source order
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("startRow");   // display row selected before the clicks
    QTest::addColumn<QString>("first");  // what encoder 1 receives
    QTest::addColumn<QString>("second"); // what encoder 2 receives next
    QTest::addColumn<int>("endRow");

    const int name = ParameterListModel::ParameterColumn;
    const int number = ParameterListModel::NumberColumn;
    // Filter "ha" leaves Alpha and Charlie. Starting at row 0 gives Alpha, then Charlie at row 1.
    // The next row starts on that last shown row, so the selection stays there and Charlie is
    // placed twice.
    QTest::newRow("filter, first shown row") << "ha" << -1 << false << 0 << "1 Alpha"
                                             << "3 Charlie" << 1;
    QTest::newRow("filter, last shown row") << "ha" << -1 << false << 1 << "3 Charlie"
                                            << "3 Charlie" << 1;
    // "a" matches Alpha, Bravo, Charlie and Delta. Sorted down by name, Delta is row 0 and Charlie
    // row 1, and the selection ends on row 2.
    QTest::newRow("filter and name sort down") << "a" << name << true << 0 << "4 Delta"
                                               << "3 Charlie" << 2;
    // Echo can be the second assignment only if "e" matches its capital E, so matching ignores
    // case. The view is Charlie, Delta, Echo, and row 1 starts on Delta.
    QTest::newRow("filter and name sort up") << "e" << name << false << 1 << "4 Delta"
                                             << "5 Echo" << 2;
    // A downward number sort puts Echo first and the blank entry last, at row 5. Starting there,
    // the blank entry clears both encoders and stays selected.
    QTest::newRow("number sort down") << "" << number << true << 0 << "5 Echo"
                                      << "4 Delta" << 2;
    QTest::newRow("number sort down, blank last") << "" << number << true << 5 << "0 -"
                                                  << "0 -" << 5;
}

void TestEditing::assignsRowAsDisplayed()
{
    QFETCH(QString, filter);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(int, startRow);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, endRow);

    Editor editor;
    QVERIFY(editor.loadNamed(1, 1));
    QStringList expected = contents(editor.document());
    // The filter is applied before the sort, and the row is selected only after both, so startRow
    // indexes the final view.
    editor.session.filterParameters(filter);
    if (sortColumn >= 0)
        editor.session.parameterView().sort(sortColumn,
                                            descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    editor.session.selectParameterRow(startRow);

    // Controls 0 and 1 on the home page are encoders 1 and 2, which fill slots 0 and 1.
    editor.session.clickControl(0);
    editor.session.clickControl(1);

    expected[0] = first;
    expected[1] = second;
    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(editor.selectedRow(), row(endRow));
}

void TestEditing::searchMatchingNothingAssignsNothing()
{
    Editor editor;
    QVERIFY(editor.loadNamed(1, 2));
    editor.session.selectParameterRow(2);
    const QStringList before = contents(editor.document());
    editor.session.filterParameters(QStringLiteral("no such parameter"));
    // A filter that matches nothing drops the selection instead of keeping a hidden row.
    QCOMPARE(editor.selectedRow(), std::optional<int>());

    // With no selection, clicks on paged controls (0, 11) and home-only controls (12, 36) all
    // change nothing.
    for (int control : {0, 11, 12, 36})
        editor.session.clickControl(control);

    QCOMPARE(contents(editor.document()), before);
    QCOMPARE(editor.pageState(), QStringLiteral("page 1 of 2"));
    QVERIFY(editor.alerts.alerts.isEmpty());
    // Nothing counts as an edit; instead the helper text prompts the user to pick a parameter
    // first.
    QVERIFY(!editor.session.hasUnsavedEdits());
    QCOMPARE(editor.session.texts().helper,
             QStringLiteral("Select a parameter in the list first, then click a control to put "
                            "it there"));
}

void TestEditing::swapTwiceRestores()
{
    Editor editor;
    QVERIFY(editor.loadNamed(1, 3));
    // Instrument page 3 starts at slot 49, so slot 50 sits under control 1 while page 3 is shown.
    editor.session.showPage(3);
    editor.session.selectParameterRow(0);
    QStringList expected = contents(editor.document());
    const QStringList where = origins(editor.document());

    // Exchanges the contents of a home-page slot and a page-3 slot while the shown page stays 3.
    editor.edits().exchangeSlots(5, 50);
    expected.swapItemsAt(5, 50);
    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(origins(editor.document()), where); // positions never travel
    QCOMPARE(editor.session.currentPage(), 3);
    QCOMPARE(editor.session.panel().labelText[1], QStringLiteral("S5")); // slot 50 on page 3
    QCOMPARE(editor.selectedRow(), row(0)); // an exchange is an edit: the selection stays

    // A second exchange of the same pair must bring back the original contents.
    editor.edits().exchangeSlots(5, 50);
    expected.swapItemsAt(5, 50);
    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(origins(editor.document()), where);
}

void TestEditing::nothingHappensBeforeLoading_data()
{
    QTest::addColumn<bool>("scanned"); // the catalogue is filled, no row picked
    QTest::newRow("before the scan") << false;
    QTest::newRow("after the scan") << true;
}

void TestEditing::nothingHappensBeforeLoading()
{
    QFETCH(bool, scanned);
    Editor editor;
    // The plug-in file exists but is never loaded, so the document stays empty whether or not the
    // plug-in list was scanned.
    QVERIFY(
        TestFiles::write(TestFiles::logicPluginFile(editor.home.path(), QStringLiteral("Synth")),
                         TestFiles::orderPlist(namedOrder(40), &Unique)));
    if (scanned)
        editor.session.scanPlugins();
    // Catches any panel refresh that the actions below might emit.
    QSignalSpy refreshed(&editor.session, &EditorSession::panelChanged);

    EditController &a = editor.edits();
    ParameterEntry alpha;
    alpha.paramNum = QStringLiteral("1");
    alpha.parameter = QStringLiteral("Alpha");
    const QList<QPair<QString, std::function<void()>>> actions{
        {"every control",
         [&] {
             // Runs from -1 to 37, one past each end of the 0–36 control indices, through both the
             // session and the edit controller with a parameter passed directly.
             for (int c = -1; c <= 37; ++c) {
                 editor.session.clickControl(c);
                 a.clickControl(c, &alpha);
             }
         }},
        {"assign", [&] { a.assignParameter(0, alpha); }},
        {"swap", [&] { a.exchangeSlots(0, 1); }},
        {"add page", [&] { a.addPage(); }},
        {"delete page", [&] { a.deletePageOnShow(); }},
        {"clear all", [&] { a.clearAllPages(); }},
        {"move page", [&] { a.movePage(1, 2); }},
        {"previous", [&] { a.showPreviousPage(); }},
        {"next", [&] { a.showNextPage(); }},
        {"first", [&] { a.showFirstPage(); }},
        {"last", [&] { a.showLastPage(); }},
        {"move first", [&] { a.movePageToFirst(); }},
        {"move last", [&] { a.movePageToLast(); }},
        {"move previous", [&] { a.movePageToPrevious(); }},
        {"move next", [&] { a.movePageToNext(); }},
    };
    // All actions run in turn on the same editor, so each round of checks also covers every
    // earlier action.
    for (const auto &[name, action] : actions) {
        action();
        QVERIFY2(editor.document().slotList().isEmpty(), qPrintable(name));
        QCOMPARE(editor.pageState(), QStringLiteral("page 0 of 0"));
        // While nothing is loaded, the document reports InsertEffect as its mode.
        QCOMPARE(editor.document().mode(), PluginMode::InsertEffect);
        QVERIFY2(editor.alerts.alerts.isEmpty(), qPrintable(name));
        QVERIFY2(refreshed.isEmpty(), qPrintable(name));
        QVERIFY2(editor.session.document().undoStack().count() == 0, qPrintable(name));
    }
}

void TestEditing::addPageAppendsEmptyPage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("firstNew");
    QTest::addColumn<int>("newCount");

    // New slots follow the last existing slot. A one-page instrument layout ends at 36, so the new
    // page takes 37..48; two pages give 49..60; three insert/effect pages give 24..31.
    QTest::newRow("instrument, home page only") << 1 << 1 << 1 << 37 << 12;
    QTest::newRow("instrument, 2 pages, home shown") << 1 << 2 << 1 << 49 << 12;
    QTest::newRow("insert/effect, 3 pages, page 2 shown") << 0 << 3 << 2 << 24 << 8;
}

void TestEditing::addPageAppendsEmptyPage()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(int, firstNew);
    QFETCH(int, newCount);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    QStringList expected = contents(editor.document());
    QStringList expectedOrigins = origins(editor.document());
    // Each new slot records the new page number and its own slot index as its control number; the
    // first slot added to a one-page instrument layout reads "2/37".
    for (int i = firstNew; i < firstNew + newCount; ++i) {
        expected << QStringLiteral("0 -");
        expectedOrigins << QStringLiteral("%1/%2").arg(pages + 1).arg(i);
    }

    // The page is appended whatever page is shown, and the new page becomes the shown one.
    editor.edits().addPage();

    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(origins(editor.document()), expectedOrigins);
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %1").arg(pages + 1));
    // The new page is shown, so encoder 1's label is the blank "-".
    QCOMPARE(editor.session.panel().labelText[0], QStringLiteral("-"));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestEditing::deletePageClosesUp_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("removedFrom");
    QTest::addColumn<int>("removedCount");

    // Only the shown page's block goes: page 2 of 3 in insert/effect mode is slots 8..15, and
    // instrument page 3 of 3 is slots 49..60.
    QTest::newRow("insert/effect, page 2 of 3") << 0 << 3 << 2 << 8 << 8;
    QTest::newRow("insert/effect, page 5 of 5") << 0 << 5 << 5 << 32 << 8;
    QTest::newRow("instrument, page 2 of 3") << 1 << 3 << 2 << 37 << 12;
    QTest::newRow("instrument, page 3 of 3") << 1 << 3 << 3 << 49 << 12;
}

void TestEditing::deletePageClosesUp()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(int, removedFrom);
    QFETCH(int, removedCount);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    QStringList expected = contents(editor.document());
    QStringList expectedOrigins = origins(editor.document());
    expected.remove(removedFrom, removedCount);
    expectedOrigins.remove(removedFrom, removedCount); // later slots keep theirs

    editor.edits().deletePageOnShow();

    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(origins(editor.document()), expectedOrigins);
    // After deleting, the page before the removed one is shown and the count drops by one.
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %2").arg(shown - 1).arg(pages - 1));
    QVERIFY(editor.alerts.alerts.isEmpty());
    if (mode == 0 && shown == 2) {
        // The former page 3 is page 2 now and still says where it was made.
        QCOMPARE(editor.document().slotList()[8].parameter, QStringLiteral("S16"));
        QCOMPARE(origins(editor.document()).mid(8),
                 (QStringList{"3/16", "3/17", "3/18", "3/19", "3/20", "3/21", "3/22", "3/23"}));
    }
}

void TestEditing::deleteHomePageRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("instrument") << 1;
    QTest::newRow("insert/effect") << 0;
}

void TestEditing::deleteHomePageRefused()
{
    QFETCH(int, mode);
    Editor editor;
    // Right after loading, the home page is shown, so the delete targets it.
    QVERIFY(editor.loadNamed(mode, 3));
    const QStringList before = contents(editor.document());
    const QStringList where = origins(editor.document());

    editor.edits().deletePageOnShow();

    // Deleting the home page is refused with an alert, and slots, origins and the shown page stay
    // as they were.
    QCOMPARE(editor.alerts.alerts, QVector<Alert>{Alert("Cannot delete first page", "Sorry!")});
    QCOMPARE(contents(editor.document()), before);
    QCOMPARE(origins(editor.document()), where);
    QCOMPARE(editor.pageState(), QStringLiteral("page 1 of 3"));
}

void TestEditing::clearAllLeavesEmptyHomePage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");

    QTest::newRow("instrument, 5 pages, page 4 shown") << 1 << 5 << 4;
    QTest::newRow("instrument, home page only") << 1 << 1 << 1;
    QTest::newRow("insert/effect, 3 pages, page 3 shown") << 0 << 3 << 3;
}

void TestEditing::clearAllLeavesEmptyHomePage()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    // Home page size per mode: 37 slots for instrument, 8 for insert/effect.
    const int home = mode == 1 ? 37 : 8;
    const QStringList homeOrigins = origins(editor.document()).mid(0, home);

    // Clearing keeps only the home page, blanked but with its original origins, and shows page 1
    // whichever page was shown before.
    editor.edits().clearAllPages();

    QStringList expected = emptyOrder(home);
    expected.replaceInStrings(QStringLiteral("-1"), QStringLiteral("0 -"));
    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(origins(editor.document()), homeOrigins);
    QCOMPARE(editor.pageState(), QStringLiteral("page 1 of 1"));
    QCOMPARE(editor.session.panel().labelText[0], QStringLiteral("-"));
    // With one page left, the page total uses the singular "Page".
    QCOMPARE(editor.session.panel().totalPagesText, QStringLiteral("1 Page"));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestEditing::movePageExchangesContents_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("fromFirst");
    QTest::addColumn<int>("toFirst");
    QTest::addColumn<int>("size");

    // The shown page is the source, and the action picks the target. Each row gives the first slot
    // of both blocks: instrument page 4 starts at 61 = 37 + 2 × 12 and page 5 at 73. From home,
    // only the paged slots 0..11 take part; home-only slots 12..36 are left alone.
    QTest::newRow("instrument, page 3 to first")
        << 1 << 3 << 3 << "vxMovePage_First" << 1 << 49 << 0 << 12;
    QTest::newRow("instrument, page 4 to first")
        << 1 << 4 << 4 << "vxMovePage_First" << 1 << 61 << 0 << 12;
    QTest::newRow("instrument, page 3 of 5 to last")
        << 1 << 5 << 3 << "vxMovePage_Last" << 5 << 49 << 73 << 12;
    QTest::newRow("instrument, page 2 to next")
        << 1 << 4 << 2 << "vxMovePage_Next" << 3 << 37 << 49 << 12;
    QTest::newRow("instrument, home to next")
        << 1 << 2 << 1 << "vxMovePage_Next" << 2 << 0 << 37 << 12;
    QTest::newRow("insert/effect, page 3 of 5 to last")
        << 0 << 5 << 3 << "vxMovePage_Last" << 5 << 16 << 32 << 8;
    QTest::newRow("insert/effect, page 2 to previous")
        << 0 << 3 << 2 << "vxMovePage_Prev" << 1 << 8 << 0 << 8;
}

void TestEditing::movePageExchangesContents()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(QString, action);
    QFETCH(int, target);
    QFETCH(int, fromFirst);
    QFETCH(int, toFirst);
    QFETCH(int, size);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    QStringList expected = contents(editor.document());
    const QStringList where = origins(editor.document());
    // A move exchanges two blocks slot by slot instead of shifting the pages between them. Moving
    // page 3 of 5 to last leaves page 4, slots 61..72, untouched.
    for (int i = 0; i < size; ++i)
        expected.swapItemsAt(fromFirst + i, toFirst + i);

    QVERIFY(editor.edits().trigger(action));

    QCOMPARE(contents(editor.document()), expected);
    QCOMPARE(origins(editor.document()), where);
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %2").arg(target).arg(pages));
    // The target page is on show, holding what the source page held.
    QCOMPARE(editor.session.panel().labelText[0], QStringLiteral("S%1").arg(fromFirst));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestEditing::movePageLeavesSelectionWhereItWas()
{
    // Page 3 holds two parameters; the home page's paged controls hold three.
    QStringList order = emptyOrder(61);
    // In this 61-slot instrument layout, slots 0, 4 and 11 are home offsets 0, 4 and 11. Slots 50
    // and 60 are page 3's offsets 1 and 11, since page 3 starts at 49.
    order[0] = QStringLiteral("1 Alpha");
    order[4] = QStringLiteral("2 Bravo");
    order[11] = QStringLiteral("3 Charlie");
    order[50] = QStringLiteral("4 Delta");
    order[60] = QStringLiteral("5 Echo");
    Editor editor;
    QVERIFY(editor.load(1, order));
    editor.session.showPage(3);
    editor.session.selectParameterRow(1);

    editor.edits().movePageToFirst();

    // The exchange goes offset for offset: Delta moves from 50 to 1, Alpha from 0 to 49 and Bravo
    // from 4 to 53.
    QCOMPARE(editor.document().slotList()[1].parameter, QStringLiteral("Delta"));
    QCOMPARE(editor.document().slotList()[11].parameter, QStringLiteral("Echo"));
    QCOMPARE(editor.document().slotList()[49].parameter, QStringLiteral("Alpha"));
    QCOMPARE(editor.document().slotList()[53].parameter, QStringLiteral("Bravo"));
    QCOMPARE(editor.document().slotList()[60].parameter, QStringLiteral("Charlie"));
    // Moving a page carries parameters between slots; it picks no parameter.
    QCOMPARE(editor.selectedRow(), row(1));
}

void TestEditing::movePageOutsideLayoutRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("detail");

    // The message names the page the move would reach: one before home, or one past the last page.
    QTest::newRow("instrument, previous from home") << 1 << 4 << 1 << "vxMovePage_Prev"
                                                    << "Page 0 does not exist, cannot move page!";
    QTest::newRow("instrument, next from last of 4") << 1 << 4 << 4 << "vxMovePage_Next"
                                                     << "Page 5 does not exist, cannot move page!";
    QTest::newRow("instrument, next with one page") << 1 << 1 << 1 << "vxMovePage_Next"
                                                    << "Page 2 does not exist, cannot move page!";
    QTest::newRow("insert/effect, previous from home")
        << 0 << 3 << 1 << "vxMovePage_Prev"
        << "Page 0 does not exist, cannot move page!";
    QTest::newRow("insert/effect, next from last of 3")
        << 0 << 3 << 3 << "vxMovePage_Next"
        << "Page 4 does not exist, cannot move page!";
}

void TestEditing::movePageOutsideLayoutRefused()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(QString, action);
    QFETCH(QString, detail);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    const QStringList before = contents(editor.document());

    // trigger reports the action as handled even though the move is then refused with an alert.
    QVERIFY(editor.edits().trigger(action));

    QCOMPARE(editor.alerts.alerts,
             QVector<Alert>{Alert(QStringLiteral("Sorry not possible"), detail)});
    QCOMPARE(contents(editor.document()), before);
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %2").arg(shown).arg(pages));
}

void TestEditing::movePageOntoItselfDoesNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("action");

    // Each row's target is the source page itself: first from home, or last from the last page.
    QTest::newRow("instrument, home to first") << 1 << 3 << 1 << "vxMovePage_First";
    QTest::newRow("instrument, last to last") << 1 << 3 << 3 << "vxMovePage_Last";
    QTest::newRow("insert/effect, one page, first") << 0 << 1 << 1 << "vxMovePage_First";
    QTest::newRow("insert/effect, one page, last") << 0 << 1 << 1 << "vxMovePage_Last";
}

void TestEditing::movePageOntoItselfDoesNothing()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(QString, action);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    editor.session.selectParameterRow(1);
    const QStringList before = contents(editor.document());
    QSignalSpy refreshed(&editor.session, &EditorSession::panelChanged);

    QVERIFY(editor.edits().trigger(action));

    QCOMPARE(contents(editor.document()), before);
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %2").arg(shown).arg(pages));
    // A move onto the same page emits no panel refresh and records no unsaved edit.
    QVERIFY(refreshed.isEmpty());
    QCOMPARE(editor.selectedRow(), row(1));
    QVERIFY(editor.alerts.alerts.isEmpty());
    QVERIFY(!editor.session.hasUnsavedEdits());
}

void TestEditing::addThenDeleteRestores_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");

    QTest::newRow("instrument, 2 pages, home shown") << 1 << 2 << 1;
    QTest::newRow("insert/effect, 3 pages, page 2 shown") << 0 << 3 << 2;
}

void TestEditing::addThenDeleteRestores()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(shown);
    // The whole mapping is compared, not just slot contents and origins.
    const Mapping before = editor.document().mapping();

    editor.edits().addPage();
    // The added page is shown after adding, so this deletes exactly that page.
    editor.edits().deletePageOnShow();

    QCOMPARE(editor.document().mapping(), before);
    // The page before the deleted one, the former last page, is on show.
    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %1").arg(pages));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestEditing::navigationClamps_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("encoder1"); // what encoder 1 shows afterwards

    // Previous on home and next on the last page stay put. Encoder 1's label tells which page is
    // shown: S0 for home, S37 for instrument page 2, S49 for page 3, and S24 = 3 × 8 for
    // insert/effect page 4.
    QTest::newRow("instrument, previous on home")
        << 1 << 3 << 1 << "prevPageButtonPressed" << 1 << "S0";
    QTest::newRow("instrument, next on last")
        << 1 << 3 << 3 << "nextPageButtonPressed" << 3 << "S49";
    QTest::newRow("instrument, previous") << 1 << 3 << 3 << "prevPageButtonPressed" << 2 << "S37";
    QTest::newRow("instrument, next") << 1 << 3 << 1 << "nextPageButtonPressed" << 2 << "S37";
    QTest::newRow("instrument, first") << 1 << 3 << 3 << "firstPageButtonPressed" << 1 << "S0";
    QTest::newRow("instrument, last") << 1 << 3 << 1 << "lastPageButtonPressed" << 3 << "S49";
    QTest::newRow("instrument, one page, next")
        << 1 << 1 << 1 << "nextPageButtonPressed" << 1 << "S0";
    QTest::newRow("insert/effect, previous on home")
        << 0 << 4 << 1 << "prevPageButtonPressed" << 1 << "S0";
    QTest::newRow("insert/effect, next on last")
        << 0 << 4 << 4 << "nextPageButtonPressed" << 4 << "S24";
    QTest::newRow("insert/effect, last") << 0 << 4 << 2 << "lastPageButtonPressed" << 4 << "S24";
    QTest::newRow("insert/effect, first") << 0 << 4 << 3 << "firstPageButtonPressed" << 1 << "S0";
}

void TestEditing::navigationClamps()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, page);
    QFETCH(QString, encoder1);

    Editor editor;
    QVERIFY(editor.loadNamed(mode, pages));
    editor.session.showPage(start);
    const QStringList before = contents(editor.document());
    QSignalSpy refreshed(&editor.session, &EditorSession::panelChanged);

    QVERIFY(editor.edits().trigger(action));

    QCOMPARE(editor.pageState(), QStringLiteral("page %1 of %2").arg(page).arg(pages));
    QVERIFY(!refreshed.isEmpty()); // refreshed even when the page stays
    QCOMPARE(editor.session.panel().labelText[0], encoder1);
    QCOMPARE(contents(editor.document()), before);
    QVERIFY(editor.alerts.alerts.isEmpty());
    QVERIFY(!editor.session.hasUnsavedEdits()); // showing a page is not an edit
}

void TestEditing::instructions_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("nothing loaded") << false;
    // The help action answers with the same alert whether or not a plug-in is loaded.
    QTest::newRow("plug-in loaded") << true;
}

void TestEditing::instructions()
{
    QFETCH(bool, loaded);
    Editor editor;
    if (loaded)
        QVERIFY(editor.loadNamed(1, 2));

    QVERIFY(editor.edits().trigger(QStringLiteral("vxHelpMe")));

    const QString detail = QStringLiteral(
        "1. Begin by pressing the 'Scan for plugins' button to locate available plugins on your "
        "system (Please note that third party plugins require a 'default' setting to be saved "
        "before they appear).\n"
        "\n"
        "2. Select a plugin from the newly populated list that you would like to edit the "
        "mapping - once a plugin is selected, the available parameters shall be displayed, and "
        "current mapping displayed on the controls located in the lower view.\n"
        "\n"
        "3. Select a Parameter you would like to map from the Plugin Parameters list (Search can "
        "be used to find specific parameters)\n"
        "\n"
        "4. Once a parameter is selected, click any control from the on-screen Corvessa front "
        "panel.\n"
        "\n"
        "5. Parameter is now mapped to that control\n"
        "\n"
        "6. When all mapping has been completed press 'Save Mapping' button, backups will be "
        "automatically made.\n"
        "\n"
        "\n"
        "\n"
        "More in depth help to come later");
    QCOMPARE(editor.alerts.alerts,
             QVector<Alert>{Alert(QStringLiteral("Brief instructions on use"), detail)});
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests drive the session without a GUI
// application object.
QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
