/*
 * Exercises saving a plug-in's parameter-order property list, recalling its backups and exporting
 * its chart, mostly through an Editor helper that writes one file into a temporary home, scans it
 * into an EditorSession and picks it. The session gets a FailingWriter whose failing set names
 * paths whose writes must fail, and a PromptRecorder whose alerts hold every (title, detail)
 * shown, so each test can inject one failure and then check the message, the live file and the
 * prev and original backups beside it. Other tests run an external save loop killed mid-save,
 * compare untouched keys with a Python script, and check which leftover temporary files a save
 * clears.
 */
#include "editor/EditorSession.h"
#include "editor/FileActions.h"
#include "model/ChartText.h"
#include "model/MappingStore.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "support/PromptRecorder.h"
#include "support/TestDoubles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

#include <memory>

namespace {
// Keys the save must leave as they are; plistWith splices them into each parameter-order file.
const QByteArray LogicKeys = "\t<key>LogicOwnKey</key>\n\t<data>AAECAw==</data>\n"
                             "\t<key>LogicNumber</key>\n\t<real>0.25</real>\n";

// A parameter-order file with Logic's own keys around the order list.
QByteArray plistWith(const QStringList &order, const QStringList *mode = nullptr)
{
    QByteArray xml = TestFiles::orderPlist(order, nullptr, mode);
    // QByteArray::replace changes every occurrence, so each "<dict>\n" opening line gets the keys
    // straight after it.
    xml.replace("<dict>\n", "<dict>\n" + LogicKeys);
    return xml;
}

QStringList orderOf(const QString &path)
{
    const auto file = ParameterOrderFile::read(path);
    // A missing or unreadable list comes back as a one-item marker, so a failed read shows in the
    // comparison instead of passing as empty.
    return ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder)
        .value_or(QStringList{"<unreadable>"});
}

QStringList modeOf(const QString &path)
{
    const auto file = ParameterOrderFile::read(path);
    return ParameterOrderFile::stringList(file.root, PlistKeys::VexlanCSMode)
        .value_or(QStringList{"<missing>"});
}

// One plug-in in a temporary home, loaded into a session as a pick would.
struct Editor
{
    QTemporaryDir home;
    PromptRecorder alerts;
    RecordingOpener opener;
    // Writes to any path put in its failing set are made to fail, which the failure tests use to
    // break one step of a save or recall.
    FailingWriter writer;
    std::unique_ptr<EditorSession> session;
    QString live;

    // The file is written before the session is built and scanned, so the scan finds it and the
    // pick loads it.
    explicit Editor(const QByteArray &plist, const QString &plugin = "Synth One")
    {
        live = TestFiles::logicPluginFile(home.path(), plugin);
        TestFiles::write(live, plist);
        session = std::make_unique<EditorSession>(home.path(), alerts, opener, writer);
        session->scanPlugins();
        pick();
    }
    void pick()
    {
        // Row 0 is taken as the plug-in; calling pick again reloads the file from disk, which
        // tests use after swapping the file out.
        session->selectPlugin(0);
        session->pickSelectedPlugin();
    }
    FileActions &files() { return session->files(); }
    const QVector<ParameterEntry> &slotList() const { return session->document().slotList(); }
    // Puts the parameter shown in display row `row` on control `control`.
    void assign(int row, int control)
    {
        session->selectParameterRow(row);
        session->clickControl(control);
    }
    // Empty when nothing was shown, so comparisons fail instead of reading past an empty list.
    QString lastTitle() const { return alerts.alerts.isEmpty() ? QString() : alerts.alerts.last().first; }
    // Backups sit beside the live file as its name plus a dot and the suffix, such as "prev" or
    // "original".
    QString backup(const char *suffix) const { return live + QLatin1Char('.') + QLatin1String(suffix); }
};

QStringList leftovers(const QString &folder)
{
    // Hidden files count, so a leftover with a leading dot is not missed; folders do not count.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class TestSaveRecall : public QObject
{
    Q_OBJECT
private slots:
    void saveAndRecallSequence();
    void savedEntries_data();
    void savedEntries();
    void saveFailures_data();
    void saveFailures();
    void recallFailures_data();
    void recallFailures();
    void permissionsSurvive();
    void nothingLoadedNothingWritten();
    void unreadableFileIsNeitherEditedNorSaved_data();
    void unreadableFileIsNeitherEditedNorSaved();
    void chartExport();
    void chartFailures();
    void liveFileIsNeverTorn();
    void staleTemporaryFilesGoAfterASave_data();
    void staleTemporaryFilesGoAfterASave();
};

void TestSaveRecall::saveAndRecallSequence()
{
    Editor editor(plistWith({"1 Volume", "2 Pan", "3 Cutoff"}));
    // The file as the pick left it must carry the VexlanCSUnique key; every later backup check
    // compares against these bytes.
    const QByteArray stamped = TestFiles::read(editor.live);
    QVERIFY(stamped.contains("VexlanCSUnique"));

    // The backups sit beside the file, named after it.
    QCOMPARE(MappingStore::backupPath(editor.live, MappingStore::Backup::Previous),
             editor.backup("prev"));
    QCOMPARE(MappingStore::backupPath(editor.live, MappingStore::Backup::Original),
             editor.backup("original"));

    // Before any save there is nothing to recall.
    for (const auto backup : {MappingStore::Backup::Previous, MappingStore::Backup::Original}) {
        // Each recall with no backup on disk must explain itself and change nothing.
        editor.files().recallBackup(backup);
        QCOMPARE(editor.lastTitle(), "Recall file does not exist");
        QCOMPARE(editor.alerts.alerts.last().second,
                 "Please Note: Original, and Previous backup files will only exist once a mapping "
                 "has been saved, simply reselect plugin on left menu to reload the default file "
                 "again.");
    }
    QCOMPARE(TestFiles::read(editor.live), stamped);

    // First save: both backups hold the file as it stood before.
    editor.assign(3, 0); // "3 Cutoff" onto encoder 1
    QVERIFY(editor.session->hasUnsavedEdits());
    QVERIFY(editor.files().saveMapping());
    QCOMPARE(editor.lastTitle(), "New Mapping has been saved");
    // Saved: nothing is unsaved, yet the edit can still be undone.
    QVERIFY(!editor.session->hasUnsavedEdits());
    QVERIFY(editor.session->document().undoStack().canUndo());
    QCOMPARE(editor.alerts.alerts.last().second,
             "Please remember to close and re-open plugin within Logic so that changes are "
             "updated\n\n\nBackup of previous plist file has been saved here:\n\n" +
                 editor.backup("prev"));
    // After the first save both backups are byte for byte the file as it was before it.
    QCOMPARE(TestFiles::read(editor.backup("original")), stamped);
    QCOMPARE(TestFiles::read(editor.backup("prev")), stamped);
    QCOMPARE(orderOf(editor.live).first(), "3 Cutoff");
    const QByteArray firstSave = TestFiles::read(editor.live);

    // Second save: the original stays, prev holds the first save.
    editor.assign(1, 0); // "1 Volume" onto encoder 1
    QVERIFY(editor.files().saveMapping());
    QCOMPARE(TestFiles::read(editor.backup("original")), stamped);
    // The original backup is kept from the first save; prev moves on to whatever the live file
    // held before each save.
    QCOMPARE(TestFiles::read(editor.backup("prev")), firstSave);
    const QByteArray secondSave = TestFiles::read(editor.live);
    QCOMPARE(orderOf(editor.live).first(), "1 Volume");

    // Recalls bring back each state, reload it and leave the backups alone.
    editor.assign(2, 5);
    editor.files().recallBackup(MappingStore::Backup::Previous);
    QCOMPARE(editor.lastTitle(), "Recalled mapping has been applied");
    QCOMPARE(editor.alerts.alerts.last().second, "Now saved as this plugins default");
    QCOMPARE(TestFiles::read(editor.live), firstSave);
    QCOMPARE(editor.slotList()[0].parameter, "Cutoff");
    QCOMPARE(editor.slotList()[5].parameter, "-"); // unsaved edit dropped
    // The test expects page 1 to be on show after a recall.
    QCOMPARE(editor.session->currentPage(), 1);
    // The history belonged to the mapping the recall replaced.
    QVERIFY(!editor.session->hasUnsavedEdits());
    QVERIFY(!editor.session->document().undoStack().canUndo());

    // Recalling the original restores the first bytes while leaving both backups as they were.
    editor.files().recallBackup(MappingStore::Backup::Original);
    QCOMPARE(TestFiles::read(editor.live), stamped);
    QCOMPARE(editor.slotList()[0].parameter, "Volume");
    QCOMPARE(TestFiles::read(editor.backup("original")), stamped);
    QCOMPARE(TestFiles::read(editor.backup("prev")), firstSave);
    Q_UNUSED(secondSave)
}

void TestSaveRecall::savedEntries_data()
{
    QTest::addColumn<QStringList>("mode"); // as stored in the file before
    QTest::addColumn<int>("pagesToAdd");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("savedMode");

    // The instrument row adds two pages to the loaded one and expects 61 saved entries; the effect
    // row adds one and expects 16.
    QTest::newRow("instrument, 3 pages") << QStringList{"1"} << 2 << 61 << "1";
    QTest::newRow("insert/effect, 2 pages") << QStringList{"0"} << 1 << 16 << "0";
}

void TestSaveRecall::savedEntries()
{
    QFETCH(QStringList, mode);
    QFETCH(int, pagesToAdd);
    QFETCH(int, entries);
    QFETCH(QString, savedMode);

    // The entries "7 -", "-1" and "Bypass" must all come back as "-1" among the first five saved
    // entries.
    Editor editor(plistWith({"1 Volume", "7 -", "-1", "Bypass", "2 Pan"}, &mode));
    for (int i = 0; i < pagesToAdd; ++i)
        editor.session->edits().addPage();
    editor.assign(3, 3); // "2 Pan" onto encoder 4 of the last page
    // Panel and page are captured before the save so the checks after it can show the save changed
    // neither.
    const PanelContent panelBefore = editor.session->panel();
    const int pageBefore = editor.session->currentPage();
    const QByteArray before = TestFiles::read(editor.live);

    QVERIFY(editor.files().saveMapping());
    QCOMPARE(editor.lastTitle(), "New Mapping has been saved");

    const QStringList saved = orderOf(editor.live);
    QCOMPARE(saved.size(), entries);
    QCOMPARE(saved.mid(0, 5), (QStringList{"1 Volume", "-1", "-1", "-1", "2 Pan"}));
    // Only three entries are not "-1": "1 Volume", the "2 Pan" kept at index 4 and the one just
    // assigned.
    QCOMPARE(saved.count("-1"), entries - 3);
    // The last page's slots are the final 12 entries for an instrument and 8 for an effect, so
    // encoder 4 sits at 61 - 12 + 3 = 52, or 16 - 8 + 3 = 11.
    QCOMPARE(saved.at(entries - (mode.first() == "1" ? 12 : 8) + 3), "2 Pan");
    // The mode list is written back with the single value it had.
    QCOMPARE(modeOf(editor.live), QStringList{savedMode});

    // Saving changes neither the page on show nor any label.
    QCOMPARE(editor.session->currentPage(), pageBefore);
    QCOMPARE(editor.session->panel().labelText, panelBefore.labelText);
    QCOMPARE(editor.session->panel().pageText, panelBefore.pageText);

    // Every other key is as it was, judged by an independent reader.
    const QString python = QStandardPaths::findExecutable("python3");
    // The skip comes after the in-process checks, so those still run without python3.
    if (python.isEmpty())
        QSKIP("python3 is needed to compare with an independent reader");
    TestFiles::write(editor.home.filePath("before.plist"), before);
    QProcess compare;
    // The script is told to ignore the two keys the save rewrites; the test takes exit code 0 as a
    // match and shows the script's output on failure.
    compare.start(python, {TestFiles::fixture("../support/compare_plists.py"),
                           editor.home.filePath("before.plist"), editor.live, "--ignore",
                           "ControlSurfaceParameterOrder", "--ignore", "VexlanCSMode"});
    QVERIFY(compare.waitForFinished(60000));
    QVERIFY2(compare.exitCode() == 0, compare.readAll().constData());
}

void TestSaveRecall::saveFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("named"); // the file the message must name
    // named says which path the failure message must contain besides the live file.
    QTest::newRow("live file turned to garbage") << "garbage" << "live";
    QTest::newRow("live file gone") << "deleted" << "live";
    QTest::newRow("folder in place of prev backup") << "prev folder" << "prev";
    QTest::newRow("original backup not written") << "original write" << "original";
    QTest::newRow("prev backup not written") << "prev write" << "prev";
    QTest::newRow("live file not written") << "live write" << "live";
}

void TestSaveRecall::saveFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, named);

    Editor editor(plistWith({"1 Volume", "2 Pan"}));
    // An earlier save left backups that must survive whatever fails now.
    QVERIFY(editor.files().saveMapping());
    // Removing the original makes the next save write it again, where the injected failure can hit
    // it.
    if (failure == "original write")
        QVERIFY(QFile::remove(editor.backup("original")));
    const QByteArray earlierOriginal = TestFiles::read(editor.backup("original"));
    editor.assign(2, 0);

    if (failure == "garbage")
        TestFiles::write(editor.live, "\x01\x02not a plist");
    else if (failure == "deleted")
        QFile::remove(editor.live);
    else if (failure == "prev folder") {
        QFile::remove(editor.backup("prev"));
        QDir().mkpath(editor.backup("prev"));
    } else if (failure == "original write")
        editor.writer.failing.insert(editor.backup("original"));
    else if (failure == "prev write")
        editor.writer.failing.insert(editor.backup("prev"));
    else if (failure == "live write")
        editor.writer.failing.insert(editor.live);
    // Read after the failure is set up, so the baseline already includes any garbage or missing
    // file.
    const QByteArray liveBefore = TestFiles::read(editor.live);
    const QByteArray prevBefore = TestFiles::read(editor.backup("prev"));

    // Every row must make the save report failure.
    QVERIFY(!editor.files().saveMapping());

    QCOMPARE(editor.lastTitle(), "Mapping has not been saved");
    // The edit is still unsaved, so closing still asks about it.
    QVERIFY(editor.session->hasUnsavedEdits());
    const QString detail = editor.alerts.alerts.last().second;
    const QString namedPath = named == "live" ? editor.live : editor.backup(qPrintable(named));
    QVERIFY2(detail.contains(namedPath), qPrintable(detail));
    // Every failure message also names the live file.
    QVERIFY(detail.contains(editor.live));
    // The live file is whole, and no backup already on disk was replaced.
    QCOMPARE(TestFiles::read(editor.live), liveBefore);
    QCOMPARE(QFileInfo::exists(editor.live), failure != "deleted");
    // In the prev-folder row prev is a folder, so its bytes are not compared.
    if (failure != "prev folder")
        QCOMPARE(TestFiles::read(editor.backup("prev")), prevBefore);
    // Where the original write fails, no original backup may be left behind.
    QCOMPARE(QFileInfo::exists(editor.backup("original")), failure != "original write");
    QCOMPARE(TestFiles::read(editor.backup("original")), earlierOriginal);
    // No success message on the way.
    for (const auto &alert : editor.alerts.alerts.mid(1))
        QVERIFY(alert.first != "New Mapping has been saved");
}

void TestSaveRecall::recallFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("backup turned to garbage") << "garbage";
    QTest::newRow("backup is a folder") << "folder";
    QTest::newRow("live file not written") << "live write";
}

void TestSaveRecall::recallFailures()
{
    QFETCH(QString, failure);
    Editor editor(plistWith({"1 Volume", "2 Pan"}));
    // A save with an edit gives the prev backup something to recall.
    editor.assign(2, 0);
    QVERIFY(editor.files().saveMapping());
    const QByteArray live = TestFiles::read(editor.live);
    if (failure == "garbage")
        TestFiles::write(editor.backup("prev"), "garbage");
    else if (failure == "folder") {
        QFile::remove(editor.backup("prev"));
        QDir().mkpath(editor.backup("prev"));
    } else
        editor.writer.failing.insert(editor.live);
    // Cleared so that exactly one alert from the recall is counted.
    editor.alerts.alerts.clear();

    editor.files().recallBackup(MappingStore::Backup::Previous);
    QCOMPARE(editor.alerts.alerts.size(), 1);
    QCOMPARE(editor.lastTitle(), "Mapping has not been recalled");
    QVERIFY(editor.alerts.alerts.last().second.contains(editor.live));
    // Whatever failed, the live file keeps the bytes of the last save.
    QCOMPARE(TestFiles::read(editor.live), live);
}

void TestSaveRecall::permissionsSurvive()
{
    Editor editor(plistWith({"1 Volume"}));
    // On Unix the owner and user flags are the same bits.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser | QFileDevice::ReadGroup;
    // Set before saving, so the checks below show whether the save and the recall keep them.
    QVERIFY(QFile::setPermissions(editor.live, mode));
    editor.assign(1, 2);
    QVERIFY(editor.files().saveMapping());
    QCOMPARE(editor.lastTitle(), "New Mapping has been saved");
    QCOMPARE(QFile::permissions(editor.live) & 0x7777, mode);
    // The backups are no easier to read than the file they copy.
    QCOMPARE(QFile::permissions(editor.backup("original")) & 0x7777, mode);
    QCOMPARE(QFile::permissions(editor.backup("prev")) & 0x7777, mode);
    // A recall rewrites the live file too and must keep the same permissions.
    editor.files().recallBackup(MappingStore::Backup::Original);
    QCOMPARE(editor.lastTitle(), "Recalled mapping has been applied");
    QCOMPARE(QFile::permissions(editor.live) & 0x7777, mode);
}

void TestSaveRecall::nothingLoadedNothingWritten()
{
    QTemporaryDir home;
    PromptRecorder alerts;
    RecordingOpener opener;
    // Built without a writer and with no plug-in picked, so every file action has nothing to act
    // on.
    EditorSession session(home.path(), alerts, opener);
    FileActions &files = session.files();
    // The actions report themselves unavailable, and calling them anyway must show nothing, open
    // nothing and write nothing into the home.
    QVERIFY(!files.canSave());
    QVERIFY(!files.canRecall());
    QVERIFY(!files.canExportChart());
    QVERIFY(!files.saveMapping());
    files.recallBackup(MappingStore::Backup::Original);
    files.recallBackup(MappingStore::Backup::Previous);
    files.exportChart();
    QVERIFY(session.chartHtml().isEmpty());
    QVERIFY(alerts.alerts.isEmpty());
    QVERIFY(opener.opened.isEmpty());
    QVERIFY(leftovers(home.path()).isEmpty());
}

void TestSaveRecall::unreadableFileIsNeitherEditedNorSaved_data()
{
    QTest::addColumn<QByteArray>("content"); // what the plug-in's file holds
    QTest::addColumn<bool>("folder");        // a folder took the file's place after the scan
    QTest::addColumn<QString>("reason");
    // Each row gives the phrase the alert's detail must contain.
    QTest::newRow("empty file") << QByteArray() << false << "is empty";
    QTest::newRow("not a property list")
        << QByteArray("\x01\x02 this is no plist") << false << "is not a property list";
    QTest::newRow("a list, not a dictionary")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                      "<array><string>1 Volume</string></array>\n</plist>\n")
        << false << "does not hold a dictionary";
    QTest::newRow("folder where the file should be")
        << QByteArray() << true << "is a folder, not a file";
}

void TestSaveRecall::unreadableFileIsNeitherEditedNorSaved()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QFETCH(QString, reason);

    // The folder row starts from a readable file so the scan lists the plug-in; the file is then
    // replaced by an empty folder and picked again.
    Editor editor(folder ? plistWith({"1 Volume"}) : content);
    if (folder) {
        QVERIFY(QFile::remove(editor.live));
        QVERIFY(QDir().mkpath(editor.live));
        editor.pick();
    }

    // One alert says which file cannot be read, and why.
    QCOMPARE(editor.alerts.alerts.size(), 1);
    // In the folder row the first pick read a real file and raised nothing, so the single alert
    // comes from the second pick.
    QCOMPARE(editor.lastTitle(), "The plug-in's file cannot be read");
    const QString detail = editor.alerts.alerts.last().second;
    QVERIFY2(detail.contains(reason), qPrintable(detail));
    QVERIFY2(detail.contains(editor.live), qPrintable(detail));
    QCOMPARE(editor.session->texts().helper,
             "The file of Synth One cannot be read: its mapping cannot be edited or saved");

    // The mapping shows as one empty page, and stays so.
    const MappingDocument &document = editor.session->document();
    QVERIFY(document.isLoaded());
    QVERIFY(!document.isEditable());
    QCOMPARE(document.pageCount(), 1);
    for (const ParameterEntry &entry : document.slotList())
        QCOMPARE(entry.parameter, "-");
    // Assigning a control and adding a page on a non-editable document must change neither the
    // page count nor the unsaved state.
    editor.session->selectParameterRow(0);
    editor.session->clickControl(0);
    editor.session->edits().addPage();
    QCOMPARE(document.pageCount(), 1);
    QVERIFY(!editor.session->hasUnsavedEdits());

    // Saving it would replace the file with an empty mapping: it cannot be saved.
    QVERIFY(!editor.files().canSave());
    QVERIFY(!editor.files().saveMapping());
    // The refused save adds no alert of its own and writes no backup.
    QCOMPARE(editor.alerts.alerts.size(), 1);
    QVERIFY(!QFileInfo::exists(editor.backup("prev")));
    QVERIFY(!QFileInfo::exists(editor.backup("original")));
    const QString pluginFolder = QFileInfo(editor.live).absolutePath();
    // In the folder row the folder stays empty and nothing appears beside it; otherwise the
    // untouched live file is the only file there.
    if (folder) {
        QVERIFY(QFileInfo(editor.live).isDir());
        QVERIFY(QDir(editor.live).isEmpty());
        QCOMPARE(leftovers(pluginFolder), QStringList());
    } else {
        QCOMPARE(TestFiles::read(editor.live), content);
        QCOMPARE(leftovers(pluginFolder), QStringList{QFileInfo(editor.live).fileName()});
    }
}

void TestSaveRecall::chartExport()
{
    // Names with an ampersand, angle brackets and non-ASCII letters show how the chart escapes
    // text, including the plug-in name in its title.
    Editor editor(plistWith({"1 Volume", "2 Pan & <Width>", "3 Résonance ✓"}), "Délai");
    editor.files().exportChart();
    // The chart goes beside the live file as its name plus ".html", and the opener must be asked
    // to open exactly that path.
    const QString chart = editor.live + ".html";
    QCOMPARE(editor.opener.opened, QStringList{chart});
    QCOMPARE(QFileInfo(chart).absolutePath(), QFileInfo(editor.live).absolutePath());

    const QByteArray bytes = TestFiles::read(chart);
    // Every byte must be ASCII: non-ASCII characters appear as numeric entities and markup
    // characters as named ones.
    for (const char c : bytes)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    QVERIFY(bytes.contains("R&#233;sonance &#10003;"));
    QVERIFY(bytes.contains("D&#233;lai"));
    QVERIFY(bytes.contains("Pan &amp; &lt;Width&gt;"));

    // The file renders as the mapping: header row plus the five home rows,
    // with the names as written.
    QTextDocument document;
    // Latin-1 decoding is enough once the bytes are known to be ASCII.
    document.setHtml(QString::fromLatin1(bytes));
    QTextTable *table = nullptr;
    // Walks blocks until one sits inside a table, taking the first table in the chart.
    for (QTextBlock block = document.begin(); block.isValid() && !table; block = block.next())
        table = qobject_cast<QTextTable *>(QTextCursor(block).currentTable());
    QVERIFY(table);
    // Six rows are the header plus the five home rows; the test fixes ten columns.
    QCOMPARE(table->rows(), 6);
    QCOMPARE(table->columns(), 10);
    // Selects a cell from its first to its last cursor position to read the text it renders.
    const auto cellText = [&](int row, int column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    QCOMPARE(cellText(1, 0), "Home Encoders");
    // Names render without the number prefix from the order list, with entities decoded back to
    // the original characters.
    QCOMPARE(cellText(1, 2), "Pan & <Width>");
    QCOMPARE(cellText(1, 3), QString::fromUtf8("Résonance ✓"));
    QVERIFY(document.toPlainText().contains(QString::fromUtf8("Mapping for 'Délai'")));

    // A second export replaces the first.
    editor.assign(2, 0);
    editor.files().exportChart();
    QCOMPARE(editor.opener.opened.size(), 2);
    QVERIFY(TestFiles::read(chart) != bytes);
    // The written file equals ChartText::toAscii of the session's current chart HTML.
    QCOMPARE(TestFiles::read(chart), ChartText::toAscii(editor.session->chartHtml()));
    // The chart is made from the mapping as it stands: undoing the edit
    // gives back the first chart.
    editor.session->document().undoStack().undo();
    // Undoing the edit must give back exactly the first chart's bytes.
    QCOMPARE(ChartText::toAscii(editor.session->chartHtml()), bytes);
    QVERIFY(editor.alerts.alerts.isEmpty());
}

void TestSaveRecall::chartFailures()
{
    Editor editor(plistWith({"1 Volume"}));
    const QString chart = editor.live + ".html";
    QVERIFY(QDir().mkpath(chart)); // a folder where the chart should go
    editor.files().exportChart();
    QCOMPARE(editor.lastTitle(), "Chart has not been written");
    QVERIFY(editor.alerts.alerts.last().second.contains(chart));
    QVERIFY(editor.opener.opened.isEmpty()); // nothing stale is opened

    QVERIFY(QDir(chart).removeRecursively());
    // The opener now reports failure: the chart is still written, but the user is told it could
    // not be opened.
    editor.opener.answer = false;
    editor.files().exportChart();
    QCOMPARE(editor.lastTitle(), "Chart could not be opened");
    QVERIFY(QFileInfo(chart).isFile());
}

void TestSaveRecall::liveFileIsNeverTorn()
{
    // A second process saves two mappings in turn, as fast as it can, and is
    // killed at arbitrary moments: the live file must always read as one of
    // them, never as a mixture or a truncated file.
    const QString saver = QCoreApplication::applicationDirPath() + "/save_loop";
    // save_loop is a helper program expected beside the test binary.
    QVERIFY(QFileInfo(saver).isExecutable());
    QTemporaryDir dir;
    const QString live = dir.filePath("CSParameterOrder.plist");
    QVERIFY(TestFiles::write(live, plistWith({"1 Volume"})));

    for (int round = 0; round < 12; ++round) {
        QProcess process;
        process.start(saver, {live});
        QVERIFY(process.waitForStarted());
        // Per the comment on the wait, the first save is done once output arrives, so every kill
        // lands after the live file has been written at least once.
        QVERIFY(process.waitForReadyRead(30000)); // the first save is done
        // Kill delays vary by round: 3 ms for round 0, 10 ms for round 1, and 3 + 42 % 40 = 5 ms
        // for round 6, so kills hit different points of a save.
        QTest::qWait(3 + (round * 7) % 40);
        process.kill();
        process.waitForFinished();

        const QStringList order = orderOf(live);
        // Both mappings the loop writes are expected to have 37 entries all holding one name, so a
        // mixture shows as mixed names or a different size.
        QVERIFY2(order.size() == 37 && (order.first() == "1 Alpha" || order.first() == "2 Beta"),
                 qPrintable(order.join(u',')));
        QCOMPARE(order.count(order.first()), 37);
        // The mode key must survive every interrupted save too.
        QCOMPARE(modeOf(live), QStringList{"1"});
    }
}

void TestSaveRecall::staleTemporaryFilesGoAfterASave_data()
{
    QTest::addColumn<QString>("name"); // beside the live file; %1 is its name
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");

    // The rows removed are regular files named after the live file, its prev or original backup or
    // its chart, plus a dot and six mixed-case letters; lower-case, capitalised or upper-case
    // words, digits, a seventh letter, another file's name, folders and links all stay.
    QTest::newRow("the live file's") << "%1.zgrMxZ"
                                     << "file" << true;
    QTest::newRow("the prev backup's") << "%1.prev.uEwDRH"
                                       << "file" << true;
    QTest::newRow("the original backup's") << "%1.original.jCgUwP"
                                           << "file" << true;
    QTest::newRow("the chart's") << "%1.html.XPiDSs"
                                 << "file" << true;
    QTest::newRow("a copy named by hand") << "%1.backup"
                                          << "file" << false;
    QTest::newRow("a capitalised name") << "%1.Before"
                                        << "file" << false;
    QTest::newRow("an upper-case name") << "%1.BACKUP"
                                        << "file" << false;
    QTest::newRow("digits") << "%1.ab12Cd"
                            << "file" << false;
    QTest::newRow("seven letters") << "%1.prev.uEwDRHx"
                                   << "file" << false;
    QTest::newRow("beside another file") << "Other.plist.zgrMxZ"
                                         << "file" << false;
    QTest::newRow("a folder") << "%1.zgrMxZ"
                              << "folder" << false;
    QTest::newRow("a link") << "%1.zgrMxZ"
                            << "link" << false;
}

void TestSaveRecall::staleTemporaryFilesGoAfterASave()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);

    Editor editor(plistWith({"1 Volume", "2 Pan"}));
    // name.replace edits the fetched string in place, turning %1 into the live file's name.
    const QString path = QFileInfo(editor.live)
                             .dir()
                             .filePath(name.replace("%1", QFileInfo(editor.live).fileName()));
    // The link row points here, outside the plug-in folder; this file's contents must survive
    // whatever a save does with the link.
    const QString linked = editor.home.filePath("elsewhere.txt");
    QVERIFY(TestFiles::write(linked, "kept"));
    if (kind == "file")
        QVERIFY(TestFiles::write(path, "left by a kill"));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(QFile::link(linked, path));

    // A save that fails leaves everything where it was.
    editor.assign(2, 0);
    // A failed save must leave leftovers alone; only the successful save below may clear them.
    editor.writer.failing.insert(editor.live);
    QVERIFY(!editor.files().saveMapping());
    QVERIFY(QFileInfo(path).exists());

    editor.writer.failing.clear();
    QVERIFY(editor.files().saveMapping());
    // A link counts as present through isSymLink as well as through exists().
    QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
    QCOMPARE(TestFiles::read(linked), QByteArray("kept"));
    // The successful save still writes the edit and both backups, whatever sat beside the file.
    QCOMPARE(orderOf(editor.live).first(), "2 Pan");
    QVERIFY(QFileInfo::exists(editor.backup("prev")));
    QVERIFY(QFileInfo::exists(editor.backup("original")));
}

QTEST_MAIN(TestSaveRecall)
#include "tst_saverecall.moc"
