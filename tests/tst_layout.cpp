/*
 * Tests how a parameter-order file is read into a mapping and how an editor session shows it. It
 * covers the slot count, the page layout, the mode chosen, the parameter rows and the screen
 * texts. Helper functions write order and unique lists into a plist and turn slots into
 * "number|name|page|control" strings that QCOMPARE can match. Some tests call MappingReader::read
 * directly on a file in a temporary folder. The others go through the Editor fixture, which must
 * call scanPlugins before pick can find a catalogue row. The later tests then check how edits,
 * reloads and mode switches change the session's document, page, selection and texts.
 */
#include "editor/EditorSession.h"
#include "model/MappingReader.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Expected type suffix in the screen title built by loadedTexts, shown as "<plug-in> (Logic
// Built-In)".
const QString LogicType = QStringLiteral("Logic Built-In");
// Short aliases so the data rows below stay on one line.
constexpr PluginMode Instrument = PluginMode::Instrument;
constexpr PluginMode InsertEffect = PluginMode::InsertEffect;

// An order list of `count` entries. Entry i reads "<i+1> S<i>", so every slot
// tells where it came from; entry 2 and every entry from `named` on are "-1".
QStringList orderList(int count, int named)
{
    QStringList order;
    for (int i = 0; i < count; ++i) {
        if (i == 2 || i >= named)
            order << QStringLiteral("-1");
        else
            order << QStringLiteral("%1 S%2").arg(i + 1).arg(i);
    }
    return order;
}

QString describe(const ParameterEntry &e)
{
    // The two-argument arg fills %1 and %2 at once, so "%" signs inside a parameter name are not
    // seen as further placeholders; page and control number then fill %3 and %4.
    return QStringLiteral("%1|%2|page %3|no %4")
        .arg(e.paramNum, e.parameter)
        .arg(e.vexlanPage)
        .arg(e.vexlanControlNo);
}

QStringList describeAll(const QVector<ParameterEntry> &entries)
{
    QStringList out;
    for (const ParameterEntry &e : entries)
        out << describe(e);
    return out;
}

// Only number and name, joined by a space, so lists compare slot contents without their page or
// control number; an empty slot reads "0 -" in the expectations below.
QStringList contentsOf(const QVector<ParameterEntry> &slotList)
{
    QStringList out;
    for (const ParameterEntry &e : slotList)
        out << e.paramNum + QLatin1Char(' ') + e.parameter;
    return out;
}

// Writes the file, with the mode list's "#n" elements as integers rather than text.
bool writePlist(const QString &path, const QStringList &order, const QStringList *unique,
                const QStringList *mode)
{
    // A mode element written as "#1" first comes out as <string>#1</string>; the loop swaps that
    // for <integer>1</integer> so the reader sees a real plist integer.
    QByteArray bytes = TestFiles::orderPlist(order, unique, mode);
    if (mode) {
        for (const QString &element : *mode) {
            if (element.startsWith(QLatin1Char('#'))) {
                // mid(1) drops the leading '#', so "#0" becomes <integer>0</integer>; elements
                // without '#' stay strings.
                bytes.replace(QStringLiteral("<string>%1</string>").arg(element).toUtf8(),
                              QStringLiteral("<integer>%1</integer>").arg(element.mid(1)).toUtf8());
            }
        }
    }
    // Returns false when the file cannot be written, which the tests check with QVERIFY before
    // reading.
    return TestFiles::write(path, bytes);
}

// A home folder with Logic plug-in settings, and an editor session over it.
struct Editor
{
    // Members are built in declaration order, so home, prompts and opener exist before session's
    // initializer uses home.path() and binds to the other two; moving session above them would
    // hand it unbuilt objects.
    QTemporaryDir home;
    PromptRecorder prompts;
    RecordingOpener opener;
    EditorSession session{home.path(), prompts, opener};

    // Returns the written file's path, or an empty string if the write failed, which callers check
    // with isEmpty.
    QString addPlugin(const QString &name, const QStringList &order, const QStringList *unique,
                      const QStringList *mode)
    {
        const QString path = TestFiles::logicPluginFile(home.path(), name);
        return writePlist(path, order, unique, mode) ? path : QString();
    }
    // Linear search of the catalogue for the first row whose plug-in name matches, or -1 when none
    // does, e.g. before scanPlugins has filled the catalogue.
    int rowOf(const QString &name)
    {
        const auto &rows = session.catalogue().entries();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].plugin == name)
                return i;
        return -1;
    }
    // Selects the plug-in's row and picks it, as a click in the table does.
    bool pick(const QString &name)
    {
        const int row = rowOf(name);
        if (row < 0)
            return false;
        session.selectPlugin(row);
        session.pickSelectedPlugin();
        // Succeeds only if the pick actually loaded this plug-in, not merely selected some row.
        return session.loadedPlugin() && session.loadedPlugin()->plugin == name;
    }
};

// Flattens every checked text field into a labelled string, so two EditorTexts compare as string
// lists and a mismatch names the field.
QStringList textsOf(const EditorTexts &texts)
{
    return {QStringLiteral("title: ") + texts.screenTitle,
            QStringLiteral("location: ") + texts.plistLocation,
            QStringLiteral("helper: ") + texts.helper,
            QStringLiteral("subtitle: ") + texts.subTitle,
            QStringLiteral("faders locked shown: %1").arg(texts.fadersLockedVisible),
            QStringLiteral("mode cell: %1").arg(texts.modeTag)};
}

// Builds the texts expected after a successful load of the plug-in at path, in the given mode.
EditorTexts loadedTexts(const QString &plugin, const QString &path, PluginMode mode)
{
    EditorTexts texts;
    texts.screenTitle = plugin + QStringLiteral(" (") + LogicType + QStringLiteral(")");
    texts.plistLocation = path;
    // Instrument mode hides the faders-locked indicator and tags the mode cell 1; insert/effect
    // mode shows it and tags 0, matching modeNumber for each mode.
    if (mode == Instrument) {
        texts.subTitle = QStringLiteral("Logic Pro Instrument Mapper");
        texts.helper =
            QStringLiteral("Editing ") + plugin + QStringLiteral(" using Instrument Mode");
        texts.fadersLockedVisible = false;
        texts.modeTag = 1;
    } else {
        texts.subTitle = QStringLiteral("Logic Pro Insert/Effect Mapper");
        texts.helper =
            QStringLiteral("Editing ") + plugin + QStringLiteral(" in Insert/Effect Mode");
        texts.fadersLockedVisible = true;
        texts.modeTag = 0;
    }
    return texts;
}
} // namespace

// Each slot is a Qt Test case; the "_data" slots feed rows to the same-named test through QFETCH.
class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void slotLayout_data();
    void slotLayout();
    void modeFromFile_data();
    void modeFromFile();
    void forcedModeIsKept_data();
    void forcedModeIsKept();
    void parameterRowsSkipEmptyEntries();

    void loadingShowsHomePageAndModeTexts_data();
    void loadingShowsHomePageAndModeTexts();
    void modeSwitchReadsFileAgainInOtherGeometry();
    void nothingLoadedOrNothingPicked();
};

void TestLayout::slotLayout_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("entries"); // length of the order list
    QTest::addColumn<int>("named");   // entries from here on are "-1"
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("fillerFrom");        // first empty slot added to fill the last page
    QTest::addColumn<int>("fillerPage");        // the page those added slots carry
    QTest::addColumn<QList<int>>("pageStarts"); // first slot of each page

    // Instrument pages start at slots 0, 37 and 49: a 37-slot first page, then 12 slots per page.
    // Example: 38 entries need a second page, so there are 49 slots and the filler from slot 38 on
    // carries page 2.
    const QList<int> inst1{0}, inst2{0, 37}, inst3{0, 37, 49};
    QTest::newRow("instrument 5") << Instrument << 5 << 5 << 37 << 1 << 5 << 1 << inst1;
    QTest::newRow("instrument 37") << Instrument << 37 << 37 << 37 << 1 << 37 << 1 << inst1;
    QTest::newRow("instrument 38") << Instrument << 38 << 38 << 49 << 2 << 38 << 2 << inst2;
    QTest::newRow("instrument 40") << Instrument << 40 << 40 << 49 << 2 << 40 << 2 << inst2;
    QTest::newRow("instrument 49") << Instrument << 49 << 49 << 49 << 2 << 49 << 2 << inst2;
    QTest::newRow("instrument 50") << Instrument << 50 << 50 << 61 << 3 << 50 << 3 << inst3;
    // An empty order list still yields one full page of empty slots in either mode.
    QTest::newRow("instrument empty") << Instrument << 0 << 0 << 37 << 1 << 0 << 1 << inst1;

    // Insert/effect pages hold 8 slots each; 17 entries thus need 3 pages and 24 slots, with the
    // filler from 17 on on page 3.
    const QList<int> ie1{0}, ie2{0, 8}, ie3{0, 8, 16}, ie4{0, 8, 16, 24};
    QTest::newRow("insert/effect 5") << InsertEffect << 5 << 5 << 8 << 1 << 5 << 1 << ie1;
    QTest::newRow("insert/effect 8") << InsertEffect << 8 << 8 << 8 << 1 << 8 << 1 << ie1;
    QTest::newRow("insert/effect 9") << InsertEffect << 9 << 9 << 16 << 2 << 9 << 2 << ie2;
    QTest::newRow("insert/effect 17") << InsertEffect << 17 << 17 << 24 << 3 << 17 << 3 << ie3;
    QTest::newRow("insert/effect empty") << InsertEffect << 0 << 0 << 8 << 1 << 0 << 1 << ie1;

    // Files as a save writes them: whole pages, empty slots as "-1".
    QTest::newRow("saved instrument, pages 2-3 empty")
        << Instrument << 61 << 5 << 61 << 3 << 61 << 3 << inst3;
    // When the entries already fill whole pages, fillerFrom equals the entry count, so no filler
    // is added and trailing "-1" pages still count toward pageCount.
    QTest::newRow("saved instrument, page 3 empty")
        << Instrument << 61 << 45 << 61 << 3 << 61 << 3 << inst3;
    QTest::newRow("saved instrument, all empty")
        << Instrument << 37 << 0 << 37 << 1 << 37 << 1 << inst1;
    QTest::newRow("saved insert/effect, pages 2-4 empty")
        << InsertEffect << 32 << 3 << 32 << 4 << 32 << 4 << ie4;
}

// Writes an order list with the mode stored as its number, reads it with no forced mode, and
// compares every slot against the layout rebuilt from the table row.
void TestLayout::slotLayout()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, entries);
    QFETCH(int, named);
    QFETCH(int, slotCount);
    QFETCH(int, pageCount);
    QFETCH(int, fillerFrom);
    QFETCH(int, fillerPage);
    QFETCH(QList<int>, pageStarts);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    // Stores the mode as its numeric text, e.g. "1" for instrument, so the file alone decides the
    // mode.
    const QStringList modeList{QString::number(modeNumber(mode))};
    QVERIFY(writePlist(path, orderList(entries, named), nullptr, &modeList));

    const Mapping mapping = MappingReader::read(path, std::nullopt).mapping;
    QCOMPARE(mapping.mode, mode);
    QCOMPARE(mapping.pageCount, pageCount);

    QStringList expected;
    for (int i = 0; i < slotCount; ++i) {
        // The page is 1-based: the count of page starts at or before slot i. For i = 40 with
        // starts {0, 37}, both count, giving page 2.
        int page = 0;
        for (int start : pageStarts)
            page += start <= i ? 1 : 0;
        ParameterEntry slot;
        // Filler slots carry the last page, not the page their index would fall in; "-1" entries
        // keep the page of their own position.
        if (i >= fillerFrom) {
            slot = ParameterEntry::empty(fillerPage, i);
        } else if (i == 2 || i >= named) {
            slot = ParameterEntry::empty(page, i); // a "-1" entry, in place
        } else {
            slot.paramNum = QString::number(i + 1);
            slot.parameter = QStringLiteral("S%1").arg(i);
            slot.vexlanPage = page;
            // The control number is the slot's index in the whole list, not its position within
            // the page.
            slot.vexlanControlNo = i;
        }
        expected << describe(slot);
    }
    QCOMPARE(describeAll(mapping.slotList), expected);
}

void TestLayout::modeFromFile_data()
{
    QTest::addColumn<bool>("hasModeKey");
    QTest::addColumn<QStringList>("modeList"); // "#n" is the integer n
    QTest::addColumn<bool>("hasUniqueKey");
    QTest::addColumn<QStringList>("unique");
    QTest::addColumn<PluginMode>("expectedMode");

    const QStringList plain{"-1", "1 Cutoff", "2 Pan"};
    const QStringList volume{"-1", "1 Cutoff", "3 Master Volume"};
    struct StoredMode
    {
        const char *name;
        bool key;
        QStringList list;
        std::optional<PluginMode> decided; // none: the file leaves it to the parameter names
    };
    // Each stored form either decides the mode or leaves it to the unique list. The rows show that
    // only the first mode element is read, that "2", "" and " 1" (no trimming) decide nothing, and
    // that an integer works like its text.
    const StoredMode stored[] = {
        {"mode \"1\"", true, {"1"}, Instrument},
        {"mode \"0\"", true, {"0"}, InsertEffect},
        {"mode \"2\"", true, {"2"}, std::nullopt},
        {"empty mode list", true, {}, std::nullopt},
        {"no mode key", false, {}, std::nullopt},
        {"integer 1", true, {"#1"}, Instrument},
        {"integer 0", true, {"#0"}, InsertEffect},
        {"\"1\" then \"0\"", true, {"1", "0"}, Instrument},
        {"\"\" then \"1\"", true, {"", "1"}, std::nullopt},
        {"\" 1\"", true, {" 1"}, std::nullopt},
    };
    // Every stored form is tried with both unique lists; an undecided form falls back to
    // insert/effect without a volume entry and to instrument with one.
    for (const StoredMode &m : stored) {
        QTest::addRow("%s, no volume", m.name)
            << m.key << m.list << true << plain << m.decided.value_or(InsertEffect);
        QTest::addRow("%s, a volume", m.name)
            << m.key << m.list << true << volume << m.decided.value_or(Instrument);
    }
    // The volume match is case-sensitive.
    QTest::newRow("upper-case volume is no volume")
        << false << QStringList() << true << QStringList{"-1", "3 MASTER VOLUME"} << InsertEffect;
    // The match is not limited to the name after the first space: a bare "Volume" or "Volume1 x"
    // counts too.
    QTest::newRow("volume in an entry without a space")
        << false << QStringList() << true << QStringList{"-1", "Volume"} << Instrument;
    QTest::newRow("volume before the first space")
        << false << QStringList() << true << QStringList{"-1", "Volume1 x"} << Instrument;
    // With neither key, and only the order list naming a volume, the mode falls back to
    // insert/effect.
    QTest::newRow("no unique key")
        << false << QStringList() << false << QStringList() << InsertEffect;
}

void TestLayout::modeFromFile()
{
    QFETCH(bool, hasModeKey);
    QFETCH(QStringList, modeList);
    QFETCH(bool, hasUniqueKey);
    QFETCH(QStringList, unique);
    QFETCH(PluginMode, expectedMode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    // The order list mentions a volume too: only the unique list may count.
    const QStringList order{"1 Cutoff", "2 Pan", "9 Volume"};
    // A null pointer leaves the key out of the file entirely, which differs from writing an empty
    // list.
    QVERIFY(writePlist(path, order, hasUniqueKey ? &unique : nullptr,
                       hasModeKey ? &modeList : nullptr));

    const Mapping mapping = MappingReader::read(path, std::nullopt).mapping;
    QCOMPARE(mapping.mode, expectedMode);
    // Three entries fit one page in either mode, so the size is exactly one page: 37 or 8.
    QCOMPARE(mapping.slotList.size(), expectedMode == Instrument ? 37 : 8);
    QCOMPARE(mapping.pageCount, 1);
}

void TestLayout::forcedModeIsKept_data()
{
    QTest::addColumn<QStringList>("modeList"); // "#n" is the integer n
    QTest::addColumn<PluginMode>("forcedMode");

    QTest::newRow("file says instrument, insert/effect stays") << QStringList{"1"} << InsertEffect;
    QTest::newRow("file says insert/effect, instrument stays") << QStringList{"0"} << Instrument;
    QTest::newRow("no mode and a volume, insert/effect stays") << QStringList() << InsertEffect;
    QTest::newRow("integer 1 in the file, insert/effect stays")
        << QStringList{"#1"} << InsertEffect;
    QTest::newRow("integer 0 in the file, instrument stays") << QStringList{"#0"} << Instrument;
}

// In every row the file decides the mode opposite to forcedMode, so a pass shows the forced mode
// overriding the file, both in MappingReader::read and in the session's switchMode.
void TestLayout::forcedModeIsKept()
{
    QFETCH(QStringList, modeList);
    QFETCH(PluginMode, forcedMode);

    const QStringList unique{"-1", "1 Volume", "2 Pan"};
    const QStringList order{"1 Volume", "2 Pan", "-1", "4 Cutoff", "5 Resonance"};
    // The "-1" entry stays an empty slot in place, and slot 5 is the first filler, both read as "0
    // -".
    const QStringList slotsExpected{"1 Volume", "2 Pan", "0 -", "4 Cutoff", "5 Resonance", "0 -"};
    Editor editor;
    const QString path = editor.addPlugin(QStringLiteral("Synth"), order, &unique,
                                          modeList.isEmpty() ? nullptr : &modeList);
    QVERIFY(!path.isEmpty());

    const Mapping mapping = MappingReader::read(path, forcedMode).mapping;
    QCOMPARE(mapping.mode, forcedMode);
    // Five entries fit one page in either mode, so the slot count is one page of the forced mode.
    QCOMPARE(mapping.slotList.size(), forcedMode == Instrument ? 37 : 8);
    QCOMPARE(contentsOf(mapping.slotList).mid(0, 6), slotsExpected);

    // The session's mode switch lays the file out in the mode chosen the same way.
    editor.session.scanPlugins();
    QVERIFY(editor.pick(QStringLiteral("Synth")));
    // Guards the test's premise: without it, switchMode could pass without changing anything.
    QVERIFY(editor.session.document().mode() != forcedMode); // the file decided the other one
    editor.session.switchMode(forcedMode);
    const MappingDocument &document = editor.session.document();
    QCOMPARE(document.mode(), forcedMode);
    QCOMPARE(document.slotList().size(), forcedMode == Instrument ? 37 : 8);
    QCOMPARE(contentsOf(document.slotList()).mid(0, 6), slotsExpected);
    // The mode cell follows the switched mode.
    QCOMPARE(editor.session.texts().modeTag, modeNumber(forcedMode));
    QVERIFY(editor.prompts.alerts.isEmpty());
    QVERIFY(editor.prompts.questions.isEmpty()); // nothing was edited, so nothing to drop
}

void TestLayout::parameterRowsSkipEmptyEntries()
{
    Editor editor;
    // The unique list mixes a "-1", named entries, entries named "-" and an entry with no number.
    const QStringList unique{"-1", "1 Volume", "2 Pan", "0 -", "7 -", "Bypass"};
    const QStringList mode{"1"};
    QVERIFY(!editor.addPlugin(QStringLiteral("Synth"), {"1 Volume", "2 Pan"}, &unique, &mode)
                 .isEmpty());
    editor.session.scanPlugins();
    QVERIFY(editor.pick(QStringLiteral("Synth")));

    // Four rows remain, in ascending number order, each with page 0 and control number 0.
    const QStringList expected{"0|-|page 0|no 0", "1|Volume|page 0|no 0", "2|Pan|page 0|no 0",
                               "7|-|page 0|no 0"};
    QCOMPARE(describeAll(editor.session.parameters().entries()), expected);
    // The table shows them in that order, number and name in their columns.
    const QAbstractItemModel &view = editor.session.parameterView();
    // Reads through the view model's columns, which is what a table would display.
    QStringList shown;
    for (int row = 0; row < view.rowCount(); ++row)
        shown << view.index(row, ParameterListModel::NumberColumn).data().toString() +
                     QLatin1Char('|') +
                     view.index(row, ParameterListModel::ParameterColumn).data().toString();
    QCOMPARE(shown, (QStringList{"0|-", "1|Volume", "2|Pan", "7|-"}));
}

void TestLayout::loadingShowsHomePageAndModeTexts_data()
{
    QTest::addColumn<bool>("hasModeKey");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<bool>("volumeInOrder");
    QTest::addColumn<PluginMode>("expectedMode");

    QTest::newRow("file says instrument") << true << "1" << false << Instrument;
    QTest::newRow("file says insert/effect despite a volume")
        << true << "0" << true << InsertEffect;
    // With no mode key, the volume in the order list decides instrument here, because the
    // session's pick stamps a unique list from that order list.
    QTest::newRow("no mode, a volume") << false << "" << true << Instrument;
    QTest::newRow("no mode, no volume") << false << "" << false << InsertEffect;
}

// Loads a 50-entry plug-in, checks the texts and home page, makes edits, sorts the parameter
// table, then re-picks the same row: after a confirmed question the file is read again and all
// state returns to its loaded form.
void TestLayout::loadingShowsHomePageAndModeTexts()
{
    QFETCH(bool, hasModeKey);
    QFETCH(QString, storedMode);
    QFETCH(bool, volumeInOrder);
    QFETCH(PluginMode, expectedMode);

    // 50 entries: three pages in instrument mode, seven in insert/effect mode.
    QStringList order = orderList(50, 50);
    // Puts the volume in the first entry, so it also becomes the expected name of slot 0.
    if (volumeInOrder)
        order[0] = QStringLiteral("1 Volume");
    const QStringList modeList{storedMode};
    Editor editor;
    EditorSession &session = editor.session;
    const QString plugin = QStringLiteral("Synth One");
    // No unique list: picking the plug-in stamps one from the order list.
    const QString path = editor.addPlugin(plugin, order, nullptr, hasModeKey ? &modeList : nullptr);
    QVERIFY(!path.isEmpty());
    session.scanPlugins();
    QVERIFY(editor.pick(plugin));

    const MappingDocument &document = session.document();
    const bool instrument = expectedMode == Instrument;
    QCOMPARE(document.mode(), expectedMode);
    // 50 entries need 3 instrument pages (61 slots) or 7 insert/effect pages (56 slots).
    QCOMPARE(document.pageCount(), instrument ? 3 : 7);
    QCOMPARE(document.slotList().size(), instrument ? 61 : 56);
    QCOMPARE(session.currentPage(), 1);
    QCOMPARE(session.selectedParameterRow(), std::optional<int>(0));
    // Compares against the texts a load should produce for this plug-in, path and mode.
    QCOMPARE(textsOf(session.texts()), textsOf(loadedTexts(plugin, path, expectedMode)));
    QCOMPARE(session.panel().pageText,
             instrument ? QStringLiteral("Home Page") : QStringLiteral("Page 1 of 7"));
    const QString firstName = volumeInOrder ? QStringLiteral("Volume") : QStringLiteral("S0");
    QCOMPARE(session.panel().labelText[0], firstName);

    // Edits, another page and another row; picking the same row again reloads it all.
    session.selectParameterRow(3);
    // Clicking control 0 assigns the selected parameter row's name to the first slot of the
    // current page, here slot 0.
    session.clickControl(0);
    QCOMPARE(document.slotList()[0].parameter, QStringLiteral("S3"));
    // Moves to page 2 through the edits object; the row selection after it must not reset the
    // page.
    session.edits().showNextPage();
    session.selectParameterRow(4);
    QCOMPARE(session.currentPage(), 2);
    QVERIFY(session.hasUnsavedEdits());

    // The table sorted by number, highest first: row 0 as shown is the one selected.
    session.parameterView().sort(ParameterListModel::NumberColumn, Qt::DescendingOrder);
    // Picking the already loaded plug-in with unsaved edits asks to discard them; the reload below
    // shows the recorded answer lets it go ahead.
    session.pickSelectedPlugin();
    QCOMPARE(editor.prompts.questions,
             (QVector<QPair<QString, QString>>{
                 {"Discard unsaved changes?",
                  "The mapping of Synth One has changes that have not been saved. "
                  "Reading the file again will drop them."}}));
    QCOMPARE(document.slotList()[0].parameter, firstName);
    QCOMPARE(session.currentPage(), 1);
    QVERIFY(!session.hasUnsavedEdits());
    // After the reload the page, selection, unsaved flag and undo history are all reset.
    QVERIFY(!session.document().undoStack().canUndo()); // the reload starts a new history
    QCOMPARE(session.selectedParameterRow(), std::optional<int>(0));
    // The descending sort survives the reload, so shown row 0 is entry "50 S49", and that row is
    // the selected one.
    QCOMPARE(session.parameterView().index(0, ParameterListModel::NumberColumn).data(),
             QVariant(QStringLiteral("50")));
    QCOMPARE(textsOf(session.texts()), textsOf(loadedTexts(plugin, path, expectedMode)));
    QVERIFY(editor.prompts.alerts.isEmpty());
}

// Edits an insert/effect mapping, switches to instrument and back, and checks that each switch
// reads the file again in the new page geometry and never writes it.
void TestLayout::modeSwitchReadsFileAgainInOtherGeometry()
{
    Editor editor;
    EditorSession &session = editor.session;
    const QString plugin = QStringLiteral("Delay");
    const QStringList modeList{"0"};
    // 20 entries in insert/effect mode fill 3 pages of 8, so 24 slots.
    const QString path = editor.addPlugin(plugin, orderList(20, 20), nullptr, &modeList);
    QVERIFY(!path.isEmpty());
    session.scanPlugins();
    QVERIFY(editor.pick(plugin));
    const MappingDocument &document = session.document();
    QCOMPARE(document.mode(), InsertEffect);
    QCOMPARE(document.slotList().size(), 24);
    // Snapshot after the pick has stamped the file, used at the end to show the mode switches
    // wrote nothing.
    const QByteArray stamped = TestFiles::read(path);

    // An unsaved edit on page 2, then the user picks instrument mode.
    session.showPage(2);
    session.selectParameterRow(5);
    // On page 2, control 0 is slot 8, the page's first slot.
    session.clickControl(0);
    QCOMPARE(document.slotList()[8].parameter, QStringLiteral("S5"));

    // The unsaved edit makes the switch ask first, with a mode-specific message.
    session.switchMode(Instrument);
    const QVector<QPair<QString, QString>> asked{
        {"Discard unsaved changes?",
         "The mapping of Delay has changes that have not been saved. "
         "Switching the mode reads the file again and will drop them."}};
    QCOMPARE(editor.prompts.questions, asked);
    QCOMPARE(document.mode(), Instrument);
    QCOMPARE(document.pageCount(), 1);
    QCOMPARE(document.slotList().size(), 37);
    // Slot 8 again holds the file's entry "9 S8", so the mode switch replaced the edited slots.
    QCOMPARE(document.slotList()[8].parameter, QStringLiteral("S8")); // the edit is gone
    QVERIFY(!session.hasUnsavedEdits());
    QVERIFY(!session.document().undoStack().canUndo());
    // All 20 entries fit the 37-slot home page, so slot 19 is on page 1 and slot 20 is the first
    // empty filler.
    QCOMPARE(document.slotList()[19].vexlanPage, 1);
    QCOMPARE(document.slotList()[20].parameter, QStringLiteral("-"));
    QCOMPARE(session.currentPage(), 1);
    QCOMPARE(session.selectedParameterRow(), std::optional<int>(0));
    QCOMPARE(session.panel().pageText, QStringLiteral("Home Page"));
    // The label index is the slot index on the home page, so label 19 shows entry "20 S19".
    QCOMPARE(session.panel().labelText[19], QStringLiteral("S19")); // fader 8
    QCOMPARE(textsOf(session.texts()), textsOf(loadedTexts(plugin, path, Instrument)));

    // Back to insert/effect mode: 8-slot pages again, from the file.
    session.switchMode(InsertEffect);
    QCOMPARE(document.mode(), InsertEffect);
    QCOMPARE(document.pageCount(), 3);
    QCOMPARE(document.slotList().size(), 24);
    // Back on 8-slot pages, slot 19 falls in page 3 (19 / 8 = 2, plus 1), while its control number
    // stays the overall index 19.
    QCOMPARE(document.slotList()[19].vexlanPage, 3);
    QCOMPARE(document.slotList()[19].vexlanControlNo, 19);
    QCOMPARE(session.currentPage(), 1);
    QCOMPARE(textsOf(session.texts()), textsOf(loadedTexts(plugin, path, InsertEffect)));

    // The mode picked is not written anywhere.
    QCOMPARE(TestFiles::read(path), stamped);
    QVERIFY(editor.prompts.alerts.isEmpty());
    // Only the first switch had an edit to drop, so there is still just one question.
    QCOMPARE(editor.prompts.questions, asked); // the switch back had nothing to drop
}

// Checks that picks and mode switches change nothing when no plug-in is loaded or no catalogue row
// is selected, even right after a session has loaded and edited one.
void TestLayout::nothingLoadedOrNothingPicked()
{
    Editor editor;
    EditorSession &session = editor.session;
    const QStringList modeList{"1"};
    QVERIFY(!editor.addPlugin(QStringLiteral("Synth"), orderList(40, 40), nullptr, &modeList)
                 .isEmpty());
    const MappingDocument &document = session.document();
    // Captures mode, page geometry, current page, load state, parameter rows and texts, so one
    // comparison shows that a call changed nothing.
    auto summary = [&] {
        QStringList out{
            QStringLiteral("mode %1, pages %2, page %3, slots %4")
                .arg(modeNumber(document.mode()))
                .arg(document.pageCount())
                .arg(session.currentPage())
                .arg(document.slotList().size()),
            QStringLiteral("loaded: %1").arg(bool(session.loadedPlugin())),
            QStringLiteral("parameter rows: %1").arg(session.parameters().rowCount())};
        return out + textsOf(session.texts());
    };
    // Before the scan, and after it with no row picked.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass scans first, so the catalogue has rows, but none is selected yet.
        if (pass == 1)
            session.scanPlugins();
        const QStringList before = summary();
        // A fresh session reports mode number 0, no pages, page 0 and no slots.
        QCOMPARE(before.first(), QStringLiteral("mode 0, pages 0, page 0, slots 0"));
        session.pickSelectedPlugin();
        QCOMPARE(summary(), before);
        session.switchMode(Instrument);
        QCOMPARE(summary(), before);
        session.switchMode(InsertEffect);
        QCOMPARE(summary(), before);
    }
    // Selecting the row alone loads nothing: the pick does.
    const QStringList unpicked = summary();
    // Selection alone must leave the summary unchanged; loading needs pickSelectedPlugin.
    session.selectPlugin(editor.rowOf(QStringLiteral("Synth")));
    QCOMPARE(summary(), unpicked);

    // Loaded, with an edit; then the row is unselected: the pick keeps it all.
    QVERIFY(editor.pick(QStringLiteral("Synth")));
    session.selectParameterRow(2);
    // On the 37-slot home page, control 12 is slot 12, which takes the name of parameter row 2
    // (S1, per the check below).
    session.clickControl(12);
    const QStringList edited = contentsOf(document.slotList());
    const EditorTexts texts = session.texts();
    session.catalogueSelection().clearSelection();
    // With no row selected, the pick does nothing: no reload, no question, and the edit stays.
    session.pickSelectedPlugin();
    QCOMPARE(contentsOf(document.slotList()), edited);
    QCOMPARE(document.slotList()[12].parameter, QStringLiteral("S1"));
    QVERIFY(session.hasUnsavedEdits());
    QCOMPARE(textsOf(session.texts()), textsOf(texts));
    QCOMPARE(session.loadedPlugin()->plugin, QStringLiteral("Synth"));
    QVERIFY(editor.prompts.alerts.isEmpty());
    QVERIFY(editor.prompts.questions.isEmpty());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
