/*
 * Tests that each editor-session edit lands as exactly one command on the document's undo stack,
 * and that undo and redo restore the mapping, the page on show, the panel and the parameter
 * selection without writing the file. The Editor fixture loads a plug-in whose parameter order
 * names every slot after its index, so any slot an edit moves shows up when two mappings are
 * compared. Edit wraps each user action as a callable, so data rows can carry actions of different
 * shapes. Further tests check that the stack's clean state follows the saved file, that reading
 * the file again empties the history, and that refused or no-op edits push nothing and change
 * nothing.
 */
#include "editor/EditorSession.h"
#include "model/ControllerLayout.h"
#include "model/MappingReader.h"
#include "support/SessionFixture.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// The parameter table after loading: the blank entry, then these five.
const QStringList Unique{"-1", "1 Cutoff", "2 Resonance", "3 Attack", "4 Release", "5 Drive"};

// Every slot named after its index: "<100+i> S<i>", so any slot that moves shows.
QStringList namedOrder(int count)
{
    // Builds the slot order for load(). For a count of 3 it gives "100 S0", "101 S1", "102 S2".
    // Numbering starts at 100, so no slot number equals one of the parameter numbers 1 to 5 in
    // Unique.
    QStringList order;
    for (int i = 0; i < count; ++i)
        order << QStringLiteral("%1 S%2").arg(100 + i).arg(i);
    return order;
}

// A home folder with one Logic plug-in and the session over it.
struct Editor : SessionFixture
{

    // Returns a reference into the live document, which changes as edits apply. Tests copy it into
    // a Mapping value whenever they need the state from before a step.
    const Mapping &mapping() const { return session.document().mapping(); }
    QUndoStack &stack() { return session.document().undoStack(); }
    // Reads the plug-in file's raw bytes at the fixture's path. Comparing them before and after
    // proves that edits, undo and redo never write to disk.
    QByteArray fileBytes() const { return TestFiles::read(path); }
    // The mapping the plug-in's file holds now, laid out in its own mode or in `mode`.
    Mapping mappingOnDisk(std::optional<PluginMode> mode = std::nullopt) const
    {
        // Reads the file again on every call, so it reflects what has actually been saved rather
        // than what the session holds.
        return MappingReader::read(path, mode).mapping;
    }
    std::optional<int> selectedRow() const { return session.selectedParameterRow(); }

    // The int mode is cast to PluginMode so data rows can hold plain numbers. The call succeeds
    // only if the fixture's load succeeds and the document then reports exactly the requested page
    // count.
    bool load(int mode, int pages)
    {
        // The slot total depends on both mode and page count, so the named order exactly fills the
        // layout the document will build.
        const int slotTotal = ControllerLayout::slotCount(static_cast<PluginMode>(mode), pages);
        return SessionFixture::load(mode, namedOrder(slotTotal), Unique) &&
               session.document().pageCount() == pages;
    }
    // The panel shows the mapping as it stands, on the page on show.
    bool panelIsCurrent() const
    {
        // Rebuilds the expected panel from scratch for the current mapping and page, then compares
        // the four shown fields. A panel left stale after an undo or redo would differ in at least
        // one of them.
        const PanelContent expected = PanelContent::forPage(mapping(), session.currentPage());
        return session.panel().labelText == expected.labelText &&
               session.panel().slot == expected.slot &&
               session.panel().pageText == expected.pageText &&
               session.panel().totalPagesText == expected.totalPagesText;
    }
};

using Edit = std::function<void(Editor &)>;

// controlNamed turns the control's display name into the control index that clickControl takes.
// The click assigns whichever parameter row is selected at run time.
Edit click(const QString &control)
{
    return [control](Editor &editor) { editor.session.clickControl(controlNamed(control)); };
}

// Takes a pointer to a no-argument EditController member, so any such action can be a data row. It
// is called on session.edits() when the step runs, not when the Edit is built.
Edit edit(void (EditController::*action)())
{
    return [action](Editor &editor) { (editor.session.edits().*action)(); };
}

// Exchanges slots by index, exactly as given, so a row can pass the same index twice.
Edit exchange(int a, int b)
{
    return [a, b](Editor &editor) { editor.session.edits().exchangeSlots(a, b); };
}

// Passes page numbers unchecked, so a row can name a page past the end of the layout.
Edit movePage(int from, int to)
{
    return [from, to](Editor &editor) { editor.session.edits().movePage(from, to); };
}

// Puts back on a slot exactly what it holds.
Edit reassign(int slot)
{
    // Copies the slot's entry by value before assigning, so assignParameter receives exactly what
    // the slot already holds. A data row expects this to push nothing.
    return [slot](Editor &editor) {
        const ParameterEntry entry = editor.session.document().slotList().at(slot);
        editor.session.edits().assignParameter(slot, entry);
    };
}

// A search that matches nothing leaves no parameter selected.
Edit clickWithNothingSelected(const QString &control)
{
    // Filtering by text that matches no parameter empties the session's selection. The click that
    // follows therefore has nothing to assign.
    return [control](Editor &editor) {
        editor.session.filterParameters(QStringLiteral("no such parameter"));
        editor.session.clickControl(controlNamed(control));
    };
}
} // namespace

// Enough of a mapping to see which slots differ when a comparison fails.
char *toString(const Mapping &mapping)
{
    // QTest calls this overload to print a Mapping when a QCOMPARE fails. It lists each slot by
    // index, then gives the mode and page count.
    QStringList slotTexts;
    for (int i = 0; i < mapping.slotList.size(); ++i) {
        const ParameterEntry &entry = mapping.slotList[i];
        // Each slot reads "index=number name (page/control)". For example, slot 3 holding "3",
        // "Attack" on page 2, control 4 prints as "3=3 Attack (2/4)". The two-argument arg fills
        // %2 and %3 together.
        slotTexts << QStringLiteral("%1=%2 %3 (%4/%5)")
                         .arg(i)
                         .arg(entry.paramNum, entry.parameter)
                         .arg(entry.vexlanPage)
                         .arg(entry.vexlanControlNo);
    }
    const QString text = QStringLiteral("mode %1, %2 pages: %3")
                             .arg(modeNumber(mapping.mode))
                             .arg(mapping.pageCount)
                             .arg(slotTexts.join(QStringLiteral(", ")));
    // QTest deletes the returned buffer with delete[], so the text must come from qstrdup and not
    // from a temporary.
    return qstrdup(text.toUtf8().constData());
}

// Registers std::function with the meta-type system, so Edit can be a QTest data column and a
// QFETCH target.
Q_DECLARE_METATYPE(Edit)

class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    void editIsUndoneAndRedone_data();
    void editIsUndoneAndRedone();
    void undoingEveryEditRestoresTheLoadedMapping();
    void cleanStateFollowsTheSavedFile();
    void readingTheFileAgainForgetsTheHistory_data();
    void readingTheFileAgainForgetsTheHistory();
    void refusedOrEmptyEditPushesNothing_data();
    void refusedOrEmptyEditPushesNothing();
};

void TestUndo::editIsUndoneAndRedone_data()
{
    // In the first row, mode 1 with 3 pages has page 2 on show and row 1 ("1 Cutoff") selected.
    // Clicking Fader 3, a home-page control, names no page in the command text, and page 2 stays
    // on show.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("selected"); // parameter row selected before the edit
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("text");  // as the Edit menu names the command
    QTest::addColumn<int>("pageAfter"); // the page the edit lands on

    QTest::newRow("assign to a home-page control while page 2 is on show")
        << 1 << 3 << 2 << 1 << click("Fader 3") << "Assign Cutoff to Fader 3" << 2;
    QTest::newRow("assign to an encoder on the home page")
        << 1 << 3 << 1 << 2 << click("Encoder 1") << "Assign Resonance to Encoder 1" << 1;
    QTest::newRow("assign to a paged control on page 3")
        << 1 << 4 << 3 << 3 << click("Button 2") << "Assign Attack to Button 2 on Page 3" << 3;
    QTest::newRow("assign in insert/effect mode on page 2")
        << 0 << 3 << 2 << 5 << click("Encoder 8") << "Assign Drive to Encoder 8 on Page 2" << 2;
    QTest::newRow("assign the blank entry")
        << 1 << 3 << 2 << 0 << click("Encoder 4") << "Clear Encoder 4 on Page 2" << 2;
    QTest::newRow("assign the blank entry to a home-page control")
        << 1 << 3 << 3 << 0 << click("LED button 8") << "Clear LED button 8" << 3;
    QTest::newRow("exchange two slots")
        << 1 << 3 << 3 << 2 << exchange(5, 50) << "Exchange Slots 5 and 50" << 3;
    // Page moves, adds and deletes land on a page other than the one shown. Moving page 3 of 5 to
    // last lands on 5, adding to 3 pages lands on the new page 4, and deleting page 2 of 4 lands
    // on page 1.
    QTest::newRow("move page 3 of 5 to last")
        << 1 << 5 << 3 << 2 << edit(&EditController::movePageToLast) << "Move Page 3 to 5" << 5;
    QTest::newRow("move page 2 to first, insert/effect")
        << 0 << 3 << 2 << 2 << edit(&EditController::movePageToFirst) << "Move Page 2 to 1" << 1;
    QTest::newRow("move the home page to next")
        << 1 << 2 << 1 << 4 << edit(&EditController::movePageToNext) << "Move Page 1 to 2" << 2;
    QTest::newRow("add a page") << 1 << 3 << 2 << 2 << edit(&EditController::addPage) << "Add Page"
                                << 4;
    QTest::newRow("add a page to the home page, insert/effect")
        << 0 << 1 << 1 << 2 << edit(&EditController::addPage) << "Add Page" << 2;
    QTest::newRow("delete a page in the middle")
        << 1 << 4 << 2 << 2 << edit(&EditController::deletePageOnShow) << "Delete Page 2" << 1;
    QTest::newRow("delete the last page, insert/effect")
        << 0 << 3 << 3 << 2 << edit(&EditController::deletePageOnShow) << "Delete Page 3" << 2;
    QTest::newRow("clear all pages")
        << 1 << 5 << 4 << 2 << edit(&EditController::clearAllPages) << "Clear All Pages" << 1;
    QTest::newRow("clear all pages from the home page, insert/effect")
        << 0 << 3 << 1 << 2 << edit(&EditController::clearAllPages) << "Clear All Pages" << 1;
}

// Runs one edit, then undoes it and redoes it. After each step it checks the stack's text and
// count, the mapping, the page, the panel, the selection, the unsaved flag and the untouched file
// bytes.
void TestUndo::editIsUndoneAndRedone()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(int, selected);
    QFETCH(Edit, edit);
    QFETCH(QString, text);
    QFETCH(int, pageAfter);

    Editor editor;
    QVERIFY(editor.load(mode, pages));
    editor.session.showPage(shown);
    editor.session.selectParameterRow(selected);
    // The baseline is taken after load, so any stamp the load itself writes is part of the
    // expected bytes.
    const QByteArray file = editor.fileBytes(); // as the load stamped it
    const Mapping before = editor.mapping();

    edit(editor);

    QCOMPARE(editor.stack().count(), 1); // one command, however many slots it touched
    QCOMPARE(editor.stack().undoText(), text);
    const Mapping after = editor.mapping();
    // Guards against a row whose edit does nothing, since such a row would make the undo and redo
    // checks pass vacuously.
    QVERIFY(after != before);
    QCOMPARE(editor.session.currentPage(), pageAfter);
    QVERIFY(editor.panelIsCurrent());
    QVERIFY(editor.session.hasUnsavedEdits());
    QCOMPARE(editor.fileBytes(), file); // only saving writes
    // A click moves on to the next row itself; what follows must not move it.
    const std::optional<int> selection = editor.selectedRow();

    // Undo must return to the page shown before the edit (shown), not to pageAfter.
    editor.stack().undo();

    QCOMPARE(editor.mapping(), before);
    QCOMPARE(editor.session.currentPage(), shown);
    QVERIFY(editor.panelIsCurrent());
    QCOMPARE(editor.selectedRow(), selection);
    QCOMPARE(editor.stack().redoText(), text);
    // Undoing the only command brings the stack back to the index it had right after load, which
    // is its clean state, so nothing is unsaved.
    QVERIFY(!editor.session.hasUnsavedEdits());
    QCOMPARE(editor.fileBytes(), file);

    // Redo must reproduce the exact post-edit mapping and page, and must leave a single command
    // rather than pushing a new one.
    editor.stack().redo();

    QCOMPARE(editor.mapping(), after);
    QCOMPARE(editor.session.currentPage(), pageAfter);
    QVERIFY(editor.panelIsCurrent());
    QCOMPARE(editor.selectedRow(), selection);
    QCOMPARE(editor.stack().undoText(), text);
    QCOMPARE(editor.stack().count(), 1);
    QVERIFY(editor.session.hasUnsavedEdits());
    QCOMPARE(editor.fileBytes(), file);
    // No data row may raise an alert on any of these three steps.
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestUndo::undoingEveryEditRestoresTheLoadedMapping()
{
    // Each command keeps what it needs while later ones change the layout around it.
    Editor editor;
    QVERIFY(editor.load(1, 4));
    editor.session.showPage(3);
    editor.session.selectParameterRow(1);
    // Each pair holds the page to show first and then the edit to run. Showing a page is not
    // itself an edit, so the stack grows by one per pair.
    const QList<QPair<int, Edit>> steps{
        {3, click("Encoder 1")},                     // Cutoff onto slot 49
        {3, edit(&EditController::addPage)},         // page 5, on show
        {5, edit(&EditController::movePageToFirst)}, // the empty page swaps with the home page's
                                                     // encoders and buttons
        {2, edit(&EditController::deletePageOnShow)},
        {1, exchange(0, 60)},
        {3, click("Button 1")},
        {3, edit(&EditController::clearAllPages)},
        {1, click("Fader 9")},
    };
    // mappings[i] and pagesShown[i] record the state just before step i. The extra entries
    // appended after the loop record the final state, giving steps + 1 entries in all.
    QVector<Mapping> mappings;
    QVector<int> pagesShown;
    for (const auto &[page, step] : steps) {
        editor.session.showPage(page);
        mappings << editor.mapping();
        pagesShown << page;
        step(editor);
    }
    mappings << editor.mapping();
    pagesShown << editor.session.currentPage();
    QCOMPARE(editor.stack().count(), int(steps.size()));
    const std::optional<int> selection = editor.selectedRow();

    // Undoing step i must give back exactly what was recorded before it ran: mappings[i] and
    // pagesShown[i]. The selection stays as the last click left it throughout.
    for (int i = int(steps.size()) - 1; i >= 0; --i) {
        editor.stack().undo();
        QCOMPARE(editor.mapping(), mappings[i]);
        QCOMPARE(editor.session.currentPage(), pagesShown[i]);
        QCOMPARE(editor.selectedRow(), selection);
    }
    QVERIFY(!editor.stack().canUndo());
    QVERIFY(!editor.session.hasUnsavedEdits());
    // With everything undone, the document must match what the file holds now, read again from
    // disk.
    QCOMPARE(editor.mapping(), editor.mappingOnDisk());

    // The i-th redo re-applies step i - 1, whose result was recorded in mappings[i]. For example,
    // the first redo must give mappings[1].
    for (int i = 1; i <= steps.size(); ++i) {
        editor.stack().redo();
        QCOMPARE(editor.mapping(), mappings[i]);
        QVERIFY(editor.panelIsCurrent());
    }
    QCOMPARE(editor.session.currentPage(), pagesShown.last());
    QCOMPARE(editor.selectedRow(), selection);
}

// Follows the session's unsaved flag and its unsavedEditsChanged signal through edit, save, undo
// past the save, redo, and a new edit after undo.
void TestUndo::cleanStateFollowsTheSavedFile()
{
    Editor editor;
    QVERIFY(editor.load(1, 3));
    QVERIFY(editor.stack().isClean());
    QVERIFY(!editor.session.hasUnsavedEdits());
    QSignalSpy unsaved(&editor.session, &EditorSession::unsavedEditsChanged);
    // Returns the value carried by the last unsavedEditsChanged emission and then clears the spy,
    // so each check sees only the signals since the previous one. It returns nullopt if nothing
    // was emitted.
    const auto lastSignal = [&unsaved]() -> std::optional<bool> {
        if (unsaved.isEmpty())
            return std::nullopt;
        const bool value = unsaved.last().at(0).toBool();
        unsaved.clear();
        return value;
    };

    editor.session.selectParameterRow(1);
    // Row 1 onto control 0 is the one edit that gets saved.
    editor.session.clickControl(0);
    QVERIFY(editor.session.hasUnsavedEdits());
    QCOMPARE(lastSignal(), std::optional<bool>(true));

    // Saving marks the current stack index as clean, so the flag drops and the file now matches
    // the document.
    QVERIFY(editor.session.files().saveMapping());
    QVERIFY(!editor.session.hasUnsavedEdits());
    QCOMPARE(lastSignal(), std::optional<bool>(false));
    QCOMPARE(editor.mappingOnDisk(), editor.mapping());

    // Undoing past the save leaves the document unlike the file.
    editor.stack().undo();
    QVERIFY(editor.session.hasUnsavedEdits());
    QCOMPARE(lastSignal(), std::optional<bool>(true));
    QVERIFY(editor.mappingOnDisk() != editor.mapping());

    editor.stack().redo();
    QVERIFY(!editor.session.hasUnsavedEdits());
    QCOMPARE(lastSignal(), std::optional<bool>(false));
    QCOMPARE(editor.mappingOnDisk(), editor.mapping());

    // A new edit after undoing past the save: the saved state cannot come back by undo.
    editor.stack().undo();
    editor.session.selectParameterRow(2);
    editor.session.clickControl(1);
    QCOMPARE(lastSignal(), std::optional<bool>(true));
    editor.stack().undo();
    QVERIFY(editor.session.hasUnsavedEdits());
    QVERIFY(editor.mappingOnDisk() != editor.mapping());
    // The flag stays true through this undo, so no signal is emitted and lastSignal returns
    // nullopt.
    QCOMPARE(lastSignal(), std::optional<bool>());
}

void TestUndo::readingTheFileAgainForgetsTheHistory_data()
{
    QTest::addColumn<Edit>("action");
    QTest::addColumn<bool>("discard"); // the answer to "Discard unsaved changes?"
    QTest::addColumn<bool>("forgets");

    // Row 0 of the plug-in table is the plug-in already loaded, so picking it reads that same file
    // again.
    const Edit pickAgain = [](Editor &e) {
        e.session.selectPlugin(0);
        e.session.pickSelectedPlugin();
    };
    const Edit switchMode = [](Editor &e) { e.session.switchMode(PluginMode::InsertEffect); };
    QTest::newRow("pick the plug-in again") << pickAgain << true << true;
    QTest::newRow("pick again, edits kept") << pickAgain << false << false;
    // Reloading asks no question, because the discard question is put by the actions that lead to
    // a reload, as the check at the end shows.
    QTest::newRow("read the file again")
        << Edit([](Editor &e) { e.session.reloadPlugin(); }) << true << true;
    QTest::newRow("switch the mode") << switchMode << true << true;
    QTest::newRow("switch the mode, edits kept") << switchMode << false << false;
    const Edit recallOriginal = [](Editor &e) {
        e.session.files().recallBackup(MappingStore::Backup::Original);
    };
    QTest::newRow("recall the original mapping") << recallOriginal << true << true;
    QTest::newRow("recall the original, edits kept") << recallOriginal << false << false;
    QTest::newRow("recall the previous mapping")
        << Edit([](Editor &e) { e.session.files().recallBackup(MappingStore::Backup::Previous); })
        << true << true;
}

// Builds a history of one saved edit followed by one unsaved Add Page, runs the action, then
// checks whether the history was emptied or kept.
void TestUndo::readingTheFileAgainForgetsTheHistory()
{
    QFETCH(Edit, action);
    QFETCH(bool, discard);
    QFETCH(bool, forgets);

    Editor editor;
    QVERIFY(editor.load(1, 3));
    // Sets the answer the prompt recorder gives to the discard question. true lets the edits go,
    // and false keeps them.
    editor.alerts.discardAnswer = discard;
    // A saved edit (so both backups exist), then an unsaved one on top.
    editor.session.selectParameterRow(1);
    editor.session.clickControl(0);
    QVERIFY(editor.session.files().saveMapping());
    editor.session.showPage(2);
    editor.session.edits().addPage();
    QVERIFY(editor.session.hasUnsavedEdits());
    const Mapping edited = editor.mapping();
    QSignalSpy unsaved(&editor.session, &EditorSession::unsavedEditsChanged);

    action(editor);

    // Forgetting empties the stack and emits exactly one unsavedEditsChanged(false). It also shows
    // page 1 and loads what the file holds, in the document's current mode, which is InsertEffect
    // after a mode switch.
    if (forgets) {
        QCOMPARE(editor.stack().count(), 0);
        QVERIFY(editor.stack().isClean());
        QVERIFY(!editor.session.hasUnsavedEdits());
        QCOMPARE(unsaved.size(), 1);
        QCOMPARE(unsaved.first().at(0).toBool(), false);
        QCOMPARE(editor.session.currentPage(), 1);
        QCOMPARE(editor.mapping(), editor.mappingOnDisk(editor.session.document().mode()));
    } else {
        // Keeping leaves both commands in place, with Add Page on top, and the unsaved edit
        // untouched.
        QCOMPARE(editor.stack().count(), 2);
        QCOMPARE(editor.stack().undoText(), QStringLiteral("Add Page"));
        QVERIFY(editor.session.hasUnsavedEdits());
        QCOMPARE(editor.mapping(), edited);
        QVERIFY(unsaved.isEmpty());
        // Nothing was put in place of the saved file either.
        QCOMPARE(editor.mappingOnDisk(editor.session.document().mode()).slotList.at(0).parameter,
                 edited.slotList.at(0).parameter);
    }
    // The user was asked, in words that say what drops the edits; reading the
    // file again is what a recall does once the user has said yes.
    if (QByteArray(QTest::currentDataTag()) == "read the file again") {
        QVERIFY(editor.alerts.questions.isEmpty());
    } else {
        QCOMPARE(editor.alerts.questions.size(), 1);
        QVERIFY(editor.alerts.questions[0].second.endsWith(" will drop them."));
    }
}

// Rows cover edits the session refuses with an alert and edits that change nothing. Both kinds
// must leave the stack, the mapping, the page and the unsaved flag as they were.
void TestUndo::refusedOrEmptyEditPushesNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("alert"); // title of the alert, empty for none

    QTest::newRow("delete the home page")
        << 1 << 3 << 1 << edit(&EditController::deletePageOnShow) << "Cannot delete first page";
    QTest::newRow("move the home page to previous")
        << 1 << 3 << 1 << edit(&EditController::movePageToPrevious) << "Sorry not possible";
    QTest::newRow("move the last page to next, insert/effect")
        << 0 << 3 << 3 << edit(&EditController::movePageToNext) << "Sorry not possible";
    QTest::newRow("move a page past the layout")
        << 1 << 3 << 2 << movePage(2, 4) << "Sorry not possible";
    QTest::newRow("insert/effect, fader")
        << 0 << 3 << 2 << click("Fader 1") << "Not allowable in Insert/Effects mode";
    QTest::newRow("insert/effect, LED button on the home page")
        << 0 << 3 << 1 << click("LED button 8") << "Not allowable in Insert/Effects mode";
    // Page 3 of 3 is on show, so moving it to last is a move onto itself and raises no alert.
    QTest::newRow("move a page onto itself")
        << 1 << 3 << 3 << edit(&EditController::movePageToLast) << "";
    QTest::newRow("click with no parameter selected")
        << 1 << 3 << 2 << clickWithNothingSelected("Encoder 1") << "";
    QTest::newRow("a parameter put where it already is") << 1 << 3 << 2 << reassign(40) << "";
    QTest::newRow("a slot exchanged with itself") << 0 << 3 << 2 << exchange(9, 9) << "";
}

// Runs one refused or empty edit, then checks that nothing was pushed, nothing was signalled, the
// mapping and page are unchanged, and exactly the expected alert (or none) was shown.
void TestUndo::refusedOrEmptyEditPushesNothing()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(Edit, edit);
    QFETCH(QString, alert);

    Editor editor;
    QVERIFY(editor.load(mode, pages));
    editor.session.showPage(shown);
    // Row 1 is selected so that clicks have something to assign, except in the row that filters
    // the selection away first.
    editor.session.selectParameterRow(1);
    const Mapping before = editor.mapping();
    QSignalSpy unsaved(&editor.session, &EditorSession::unsavedEditsChanged);

    edit(editor);

    QCOMPARE(editor.stack().count(), 0);
    QVERIFY(!editor.session.hasUnsavedEdits());
    QVERIFY(unsaved.isEmpty());
    QCOMPARE(editor.mapping(), before);
    QCOMPARE(editor.session.currentPage(), shown);
    // Collects only the alert titles. The expected list holds the one title, or is empty when the
    // row gives an empty string.
    QStringList titles;
    for (const auto &shownAlert : editor.alerts.alerts)
        titles << shownAlert.first;
    QCOMPARE(titles, alert.isEmpty() ? QStringList() : QStringList{alert});
}

// No widgets are needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
