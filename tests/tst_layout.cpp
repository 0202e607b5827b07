#include "app/EditorSession.h"
#include "mapping/MappingReader.h"
#include "panel/PanelActions.h"
#include "support/AlertRecorder.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString LogicType = QStringLiteral("Logic Built-In");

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
    QByteArray bytes = TestFiles::orderPlist(order, unique, mode);
    if (mode) {
        for (const QString &element : *mode) {
            if (element.startsWith(QLatin1Char('#'))) {
                bytes.replace(QStringLiteral("<string>%1</string>").arg(element).toUtf8(),
                              QStringLiteral("<integer>%1</integer>").arg(element.mid(1)).toUtf8());
            }
        }
    }
    return TestFiles::write(path, bytes);
}

// A home folder with Logic plug-in settings, and an editor session over it.
struct Editor
{
    QTemporaryDir home;
    AlertRecorder alerts;
    EditorSession session{home.path(), alerts};

    QString addPlugin(const QString &name, const QStringList &order, const QStringList *unique,
                      const QStringList *mode)
    {
        const QString path = TestFiles::logicPluginFile(home.path(), name);
        return writePlist(path, order, unique, mode) ? path : QString();
    }
    int rowOf(const QString &name)
    {
        const auto &rows = session.catalogue().entries();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].plugin == name)
                return i;
        return -1;
    }
    // Picks the plug-in's row and runs the table's action, as a click does.
    bool pick(const QString &name)
    {
        const int row = rowOf(name);
        if (row < 0)
            return false;
        session.selectPlugin(row);
        session.tablePluginSelected();
        return session.loadedPlugin() && session.loadedPlugin()->plugin == name;
    }
};

QStringList textsOf(const EditorTexts &texts)
{
    return {QStringLiteral("title: ") + texts.screenTitle,
            QStringLiteral("location: ") + texts.plistLocation,
            QStringLiteral("helper: ") + texts.helper,
            QStringLiteral("subtitle: ") + texts.subTitle,
            QStringLiteral("faders locked shown: %1").arg(texts.fadersLockedVisible),
            QStringLiteral("mode cell: %1").arg(texts.modeTag)};
}

EditorTexts loadedTexts(const QString &plugin, const QString &path, int mode)
{
    EditorTexts texts;
    texts.screenTitle = plugin + QStringLiteral(" (") + LogicType + QStringLiteral(")");
    texts.plistLocation = path;
    if (mode == 1) {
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

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void slotLayout_data();
    void slotLayout();
    void modeFromFile_data();
    void modeFromFile();
    void modeKeptWithoutCheck_data();
    void modeKeptWithoutCheck();
    void parameterRowsSkipEmptyEntries();

    void loadingShowsHomePageAndModeTexts_data();
    void loadingShowsHomePageAndModeTexts();
    void modeSwitchReadsFileAgainInOtherGeometry();
    void nothingLoadedOrNothingPicked();
};

void TestLayout::slotLayout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("entries"); // length of the order list
    QTest::addColumn<int>("named");   // entries from here on are "-1"
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("fillerFrom");        // first empty slot added to fill the last page
    QTest::addColumn<int>("fillerPage");        // the page those added slots carry
    QTest::addColumn<QList<int>>("pageStarts"); // first slot of each page

    const QList<int> inst1{0}, inst2{0, 37}, inst3{0, 37, 49};
    QTest::newRow("instrument 5") << 1 << 5 << 5 << 37 << 1 << 5 << 1 << inst1;
    QTest::newRow("instrument 37") << 1 << 37 << 37 << 37 << 1 << 37 << 1 << inst1;
    QTest::newRow("instrument 38") << 1 << 38 << 38 << 49 << 2 << 38 << 2 << inst2;
    QTest::newRow("instrument 40") << 1 << 40 << 40 << 49 << 2 << 40 << 2 << inst2;
    QTest::newRow("instrument 49") << 1 << 49 << 49 << 49 << 2 << 49 << 2 << inst2;
    QTest::newRow("instrument 50") << 1 << 50 << 50 << 61 << 3 << 50 << 3 << inst3;
    QTest::newRow("instrument empty") << 1 << 0 << 0 << 37 << 1 << 0 << 1 << inst1;

    const QList<int> ie1{0}, ie2{0, 8}, ie3{0, 8, 16}, ie4{0, 8, 16, 24};
    QTest::newRow("insert/effect 5") << 0 << 5 << 5 << 8 << 1 << 5 << 1 << ie1;
    QTest::newRow("insert/effect 8") << 0 << 8 << 8 << 8 << 1 << 8 << 1 << ie1;
    QTest::newRow("insert/effect 9") << 0 << 9 << 9 << 16 << 2 << 9 << 2 << ie2;
    QTest::newRow("insert/effect 17") << 0 << 17 << 17 << 24 << 3 << 17 << 3 << ie3;
    QTest::newRow("insert/effect empty") << 0 << 0 << 0 << 8 << 1 << 0 << 1 << ie1;

    // Files as a save writes them: whole pages, empty slots as "-1".
    QTest::newRow("saved instrument, pages 2-3 empty")
        << 1 << 61 << 5 << 61 << 3 << 61 << 3 << inst3;
    QTest::newRow("saved instrument, page 3 empty") << 1 << 61 << 45 << 61 << 3 << 61 << 3 << inst3;
    QTest::newRow("saved instrument, all empty") << 1 << 37 << 0 << 37 << 1 << 37 << 1 << inst1;
    QTest::newRow("saved insert/effect, pages 2-4 empty")
        << 0 << 32 << 3 << 32 << 4 << 32 << 4 << ie4;
}

void TestLayout::slotLayout()
{
    QFETCH(int, mode);
    QFETCH(int, entries);
    QFETCH(int, named);
    QFETCH(int, slotCount);
    QFETCH(int, pageCount);
    QFETCH(int, fillerFrom);
    QFETCH(int, fillerPage);
    QFETCH(QList<int>, pageStarts);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    const QStringList modeList{QString::number(mode)};
    QVERIFY(writePlist(path, orderList(entries, named), nullptr, &modeList));

    const MappingReader::Layout layout = MappingReader::read(path, 1, 1 - mode);
    QCOMPARE(layout.mode, mode);
    QCOMPARE(layout.pageCount, pageCount);

    QStringList expected;
    for (int i = 0; i < slotCount; ++i) {
        int page = 0;
        for (int start : pageStarts)
            page += start <= i ? 1 : 0;
        ParameterEntry slot;
        if (i >= fillerFrom) {
            slot = ParameterEntry::empty(fillerPage, i);
        } else if (i == 2 || i >= named) {
            slot = ParameterEntry::empty(page, i); // a "-1" entry, in place
        } else {
            slot.paramNum = QString::number(i + 1);
            slot.parameter = QStringLiteral("S%1").arg(i);
            slot.vexlanPage = page;
            slot.vexlanControlNo = i;
        }
        expected << describe(slot);
    }
    QCOMPARE(describeAll(layout.slotList), expected);
}

void TestLayout::modeFromFile_data()
{
    QTest::addColumn<bool>("hasModeKey");
    QTest::addColumn<QStringList>("modeList"); // "#n" is the integer n
    QTest::addColumn<bool>("hasUniqueKey");
    QTest::addColumn<QStringList>("unique");
    QTest::addColumn<int>("expectedMode");

    const QStringList plain{"-1", "1 Cutoff", "2 Pan"};
    const QStringList volume{"-1", "1 Cutoff", "3 Master Volume"};
    struct StoredMode
    {
        const char *name;
        bool key;
        QStringList list;
        int decided; // -1: the file leaves it to the parameter names
    };
    const StoredMode stored[] = {
        {"mode \"1\"", true, {"1"}, 1},           {"mode \"0\"", true, {"0"}, 0},
        {"mode \"2\"", true, {"2"}, -1},          {"empty mode list", true, {}, -1},
        {"no mode key", false, {}, -1},           {"integer 1", true, {"#1"}, 1},
        {"integer 0", true, {"#0"}, 0},           {"\"1\" then \"0\"", true, {"1", "0"}, 1},
        {"\"\" then \"1\"", true, {"", "1"}, -1}, {"\" 1\"", true, {" 1"}, -1},
    };
    for (const StoredMode &m : stored) {
        QTest::addRow("%s, no volume", m.name)
            << m.key << m.list << true << plain << (m.decided < 0 ? 0 : m.decided);
        QTest::addRow("%s, a volume", m.name)
            << m.key << m.list << true << volume << (m.decided < 0 ? 1 : m.decided);
    }
    QTest::newRow("upper-case volume is no volume")
        << false << QStringList() << true << QStringList{"-1", "3 MASTER VOLUME"} << 0;
    QTest::newRow("volume in an entry without a space")
        << false << QStringList() << true << QStringList{"-1", "Volume"} << 1;
    QTest::newRow("volume before the first space")
        << false << QStringList() << true << QStringList{"-1", "Volume1 x"} << 1;
    QTest::newRow("no unique key") << false << QStringList() << false << QStringList() << 0;
}

void TestLayout::modeFromFile()
{
    QFETCH(bool, hasModeKey);
    QFETCH(QStringList, modeList);
    QFETCH(bool, hasUniqueKey);
    QFETCH(QStringList, unique);
    QFETCH(int, expectedMode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    // The order list mentions a volume too: only the unique list may count.
    const QStringList order{"1 Cutoff", "2 Pan", "9 Volume"};
    QVERIFY(writePlist(path, order, hasUniqueKey ? &unique : nullptr,
                       hasModeKey ? &modeList : nullptr));

    for (int currentMode : {0, 1}) {
        const MappingReader::Layout layout = MappingReader::read(path, 1, currentMode);
        QCOMPARE(layout.mode, expectedMode);
        QCOMPARE(layout.slotList.size(), expectedMode == 1 ? 37 : 8);
        QCOMPARE(layout.pageCount, 1);
    }
}

void TestLayout::modeKeptWithoutCheck_data()
{
    QTest::addColumn<QStringList>("modeList");
    QTest::addColumn<int>("currentMode");
    QTest::addColumn<int>("checkMode");

    QTest::newRow("file says instrument, insert/effect stays") << QStringList{"1"} << 0 << 0;
    QTest::newRow("file says insert/effect, instrument stays") << QStringList{"0"} << 1 << 0;
    QTest::newRow("no mode and a volume, insert/effect stays") << QStringList() << 0 << 0;
    QTest::newRow("checkMode 2 is no check") << QStringList{"1"} << 0 << 2;
    QTest::newRow("checkMode -1 is no check") << QStringList{"0"} << 1 << -1;
}

void TestLayout::modeKeptWithoutCheck()
{
    QFETCH(QStringList, modeList);
    QFETCH(int, currentMode);
    QFETCH(int, checkMode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CSParameterOrder.plist"));
    const QStringList unique{"-1", "1 Volume", "2 Pan"};
    QVERIFY(writePlist(path, {"1 Volume", "2 Pan", "-1", "4 Cutoff", "5 Resonance"}, &unique,
                       modeList.isEmpty() ? nullptr : &modeList));

    const MappingReader::Layout layout = MappingReader::read(path, checkMode, currentMode);
    QCOMPARE(layout.mode, currentMode);
    QCOMPARE(layout.slotList.size(), currentMode == 1 ? 37 : 8);
    QCOMPARE(contentsOf(layout.slotList).mid(0, 6),
             (QStringList{"1 Volume", "2 Pan", "0 -", "4 Cutoff", "5 Resonance", "0 -"}));

    // The session's own read keeps its mode the same way.
    AlertRecorder alerts;
    EditorSession session(dir.path(), alerts);
    session.mutableState().pluginMode = currentMode;
    session.readPlistFile(path, checkMode);
    QCOMPARE(session.state().pluginMode, currentMode);
    QCOMPARE(session.state().slotList.size(), currentMode == 1 ? 37 : 8);
    QVERIFY(alerts.alerts.isEmpty());
}

void TestLayout::parameterRowsSkipEmptyEntries()
{
    Editor editor;
    const QStringList unique{"-1", "1 Volume", "2 Pan", "0 -", "7 -", "Bypass"};
    const QStringList mode{"1"};
    QVERIFY(!editor.addPlugin(QStringLiteral("Synth"), {"1 Volume", "2 Pan"}, &unique, &mode)
                 .isEmpty());
    editor.session.btnRunCheck();
    QVERIFY(editor.pick(QStringLiteral("Synth")));

    const QStringList expected{"0|-|page 0|no 0", "1|Volume|page 0|no 0", "2|Pan|page 0|no 0",
                               "7|-|page 0|no 0"};
    QCOMPARE(describeAll(editor.session.parameters().entries()), expected);
    // The table shows them in that order, number and name in their columns.
    const QAbstractItemModel &view = editor.session.parameterView();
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
    QTest::addColumn<int>("expectedMode");

    QTest::newRow("file says instrument") << true << "1" << false << 1;
    QTest::newRow("file says insert/effect despite a volume") << true << "0" << true << 0;
    QTest::newRow("no mode, a volume") << false << "" << true << 1;
    QTest::newRow("no mode, no volume") << false << "" << false << 0;
}

void TestLayout::loadingShowsHomePageAndModeTexts()
{
    QFETCH(bool, hasModeKey);
    QFETCH(QString, storedMode);
    QFETCH(bool, volumeInOrder);
    QFETCH(int, expectedMode);

    // 50 entries: three pages in instrument mode, seven in insert/effect mode.
    QStringList order = orderList(50, 50);
    if (volumeInOrder)
        order[0] = QStringLiteral("1 Volume");
    const QStringList modeList{storedMode};
    Editor editor;
    const QString plugin = QStringLiteral("Synth One");
    // No unique list: picking the plug-in stamps one from the order list.
    const QString path = editor.addPlugin(plugin, order, nullptr, hasModeKey ? &modeList : nullptr);
    QVERIFY(!path.isEmpty());
    editor.session.btnRunCheck();
    QVERIFY(editor.pick(plugin));

    const MappingState &state = editor.session.state();
    QCOMPARE(state.pluginMode, expectedMode);
    QCOMPARE(state.pageCount, expectedMode == 1 ? 3 : 7);
    QCOMPARE(state.slotList.size(), expectedMode == 1 ? 61 : 56);
    QCOMPARE(state.currentPage, 1);
    QCOMPARE(editor.session.selectedParameterRow(), std::optional<int>(0));
    QCOMPARE(textsOf(editor.session.texts()), textsOf(loadedTexts(plugin, path, expectedMode)));
    QCOMPARE(editor.session.panel().pageText,
             expectedMode == 1 ? QStringLiteral("Home Page") : QStringLiteral("Page 1 of 7"));
    const QString firstName = volumeInOrder ? QStringLiteral("Volume") : QStringLiteral("S0");
    QCOMPARE(editor.session.panel().labelText[0], firstName);

    // Edits, another page and another row; picking the same row again reloads it all.
    PanelActions actions(editor.session);
    editor.session.selectParameterRow(3);
    actions.clickControl(0);
    QCOMPARE(state.slotList[0].parameter, QStringLiteral("S3"));
    actions.nextPageButtonPressed();
    editor.session.selectParameterRow(4);
    QCOMPARE(state.currentPage, 2);

    // The table sorted by number, highest first: row 0 as shown is the one selected.
    editor.session.parameterView().sort(ParameterListModel::NumberColumn, Qt::DescendingOrder);
    editor.session.tablePluginSelected();
    QCOMPARE(state.slotList[0].parameter, firstName);
    QCOMPARE(state.currentPage, 1);
    QCOMPARE(editor.session.selectedParameterRow(), std::optional<int>(0));
    QCOMPARE(editor.session.parameterView().index(0, ParameterListModel::NumberColumn).data(),
             QVariant(QStringLiteral("50")));
    QCOMPARE(textsOf(editor.session.texts()), textsOf(loadedTexts(plugin, path, expectedMode)));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestLayout::modeSwitchReadsFileAgainInOtherGeometry()
{
    Editor editor;
    const QString plugin = QStringLiteral("Delay");
    const QStringList modeList{"0"};
    const QString path = editor.addPlugin(plugin, orderList(20, 20), nullptr, &modeList);
    QVERIFY(!path.isEmpty());
    editor.session.btnRunCheck();
    QVERIFY(editor.pick(plugin));
    const MappingState &state = editor.session.state();
    QCOMPARE(state.pluginMode, 0);
    QCOMPARE(state.slotList.size(), 24);
    const QByteArray stamped = TestFiles::read(path);

    // An unsaved edit on page 2, then the user picks instrument mode.
    PanelActions actions(editor.session);
    editor.session.populateKnobLabels(2);
    editor.session.selectParameterRow(5);
    actions.clickControl(0);
    QCOMPARE(state.slotList[8].parameter, QStringLiteral("S5"));

    editor.session.vxPluginMode_Changed(1);
    QCOMPARE(state.pluginMode, 1);
    QCOMPARE(state.pageCount, 1);
    QCOMPARE(state.slotList.size(), 37);
    QCOMPARE(state.slotList[8].parameter, QStringLiteral("S8")); // the edit is gone
    QCOMPARE(state.slotList[19].vexlanPage, 1);
    QCOMPARE(state.slotList[20].parameter, QStringLiteral("-"));
    QCOMPARE(state.currentPage, 1);
    QCOMPARE(editor.session.selectedParameterRow(), std::optional<int>(0));
    QCOMPARE(editor.session.panel().pageText, QStringLiteral("Home Page"));
    QCOMPARE(editor.session.panel().labelText[19], QStringLiteral("S19")); // fader 8
    QCOMPARE(textsOf(editor.session.texts()), textsOf(loadedTexts(plugin, path, 1)));

    // Back to insert/effect mode: 8-slot pages again, from the file.
    editor.session.vxPluginMode_Changed(0);
    QCOMPARE(state.pluginMode, 0);
    QCOMPARE(state.pageCount, 3);
    QCOMPARE(state.slotList.size(), 24);
    QCOMPARE(state.slotList[19].vexlanPage, 3);
    QCOMPARE(state.slotList[19].vexlanControlNo, 19);
    QCOMPARE(state.currentPage, 1);
    QCOMPARE(textsOf(editor.session.texts()), textsOf(loadedTexts(plugin, path, 0)));

    // The mode picked is not written anywhere.
    QCOMPARE(TestFiles::read(path), stamped);
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestLayout::nothingLoadedOrNothingPicked()
{
    Editor editor;
    const QStringList modeList{"1"};
    QVERIFY(!editor.addPlugin(QStringLiteral("Synth"), orderList(40, 40), nullptr, &modeList)
                 .isEmpty());
    const MappingState &state = editor.session.state();
    auto summary = [&] {
        QStringList out{
            QStringLiteral("mode %1, pages %2, page %3, slots %4")
                .arg(state.pluginMode)
                .arg(state.pageCount)
                .arg(state.currentPage)
                .arg(state.slotList.size()),
            QStringLiteral("loaded: %1").arg(bool(editor.session.loadedPlugin())),
            QStringLiteral("parameter rows: %1").arg(editor.session.parameters().rowCount())};
        return out + textsOf(editor.session.texts());
    };
    // Before the scan, and after it with no row picked.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            editor.session.btnRunCheck();
        const QStringList before = summary();
        QCOMPARE(before.first(), QStringLiteral("mode 0, pages 0, page 0, slots 0"));
        editor.session.tablePluginSelected();
        QCOMPARE(summary(), before);
        editor.session.vxPluginMode_Changed(1);
        QCOMPARE(summary(), before);
        editor.session.vxPluginMode_Changed(0);
        QCOMPARE(summary(), before);
    }

    // Loaded, with an edit; then the row is unselected: the action keeps it all.
    QVERIFY(editor.pick(QStringLiteral("Synth")));
    PanelActions actions(editor.session);
    editor.session.selectParameterRow(2);
    actions.clickControl(12);
    const QStringList edited = contentsOf(state.slotList);
    const EditorTexts texts = editor.session.texts();
    editor.session.catalogueSelection().clearSelection();
    editor.session.tablePluginSelected();
    QCOMPARE(contentsOf(state.slotList), edited);
    QCOMPARE(state.slotList[12].parameter, QStringLiteral("S1"));
    QCOMPARE(textsOf(editor.session.texts()), textsOf(texts));
    QCOMPARE(editor.session.loadedPlugin()->plugin, QStringLiteral("Synth"));
    QVERIFY(editor.alerts.alerts.isEmpty());
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
