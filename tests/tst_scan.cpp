/*
 * Checks how the plug-in scan turns CSParameterOrder.plist files under a home folder into
 * catalogue rows, and how an EditorSession uses those rows. Each test builds its own home in a
 * QTemporaryDir and places files, folder links, pipes or oversized files under the `Logic` and
 * `Presets` roots. It then calls PluginScanner::scanHome directly, or EditorSession::scanPlugins,
 * and compares the rows. rowTexts flattens rows to text so a mismatch prints every field. Session
 * tests pass a PromptRecorder and a RecordingOpener, so alerts collect in prompts.alerts and can
 * be counted instead of shown.
 */
#include "editor/EditorSession.h"
#include "model/PluginScanner.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Roots relative to the home folder, each ending in '/', so a folder or file name can be appended
// directly; chopped(1) gives the root's own path, used where a link or a blocking file must take
// its place.
const QString Logic = QStringLiteral("Music/Audio Music Apps/Plug-In Settings/");
const QString Presets = QStringLiteral("Library/Audio/Presets/");
const QString Order = QStringLiteral("CSParameterOrder.plist");

// Renders each row as "type|plugin|state|path", with the path made relative by dropping home and
// the separator after it; e.g. home "/tmp/x" and location "/tmp/x/Music/A/CSParameterOrder.plist"
// give "Music/A/CSParameterOrder.plist". Every fileLocation is expected to lie under `home`.
QStringList rowTexts(const QVector<PluginEntry> &rows, const QString &home)
{
    QStringList texts;
    for (const PluginEntry &row : rows) {
        texts << QStringLiteral("%1|%2|%3|%4")
                     .arg(row.type, row.plugin, row.state, row.fileLocation.mid(home.size() + 1));
    }
    return texts;
}
} // namespace

// Every slot builds its own temporary home, so no test sees files or sessions from another.
class TestScan : public QObject
{
    Q_OBJECT
private slots:
    void typeAndPluginFromPath_data();
    void typeAndPluginFromPath();
    void logicRowsComeFirst();
    void symlinkedFolderIsNotFollowed();
    void settingsFolderMayBeALink();
    void brokenFoldersAddNoRows_data();
    void brokenFoldersAddNoRows();
    void rescanNeverDuplicates();
    void scanAheadGivesTheSameRowsOnce();
    void specialFilesAreListedAndRefusedOnPick_data();
    void specialFilesAreListedAndRefusedOnPick();
};

// The rows pin down how type and plug-in come from the path. The plug-in is the folder holding the
// file and the type is the folder above it, except that a folder directly in the `Logic` root gets
// the type "Logic Built-In". A file lying straight in the `Logic` root therefore takes "Audio
// Music Apps" and "Plug-In Settings", the two folders above it. Only the exact, case-sensitive
// name CSParameterOrder.plist below either root is listed.
void TestScan::typeAndPluginFromPath_data()
{
    QTest::addColumn<QString>("file");     // below the home folder
    QTest::addColumn<QString>("expected"); // "Type|Plugin", or "" for not listed

    QTest::newRow("logic built-in") << Logic + QStringLiteral("Synth One/") + Order
                                    << QStringLiteral("Logic Built-In|Synth One");
    QTest::newRow("third party") << Presets + QStringLiteral("Acme/Acme Delay/") + Order
                                 << QStringLiteral("Acme|Acme Delay");
    QTest::newRow("one folder deeper")
        << Logic + QStringLiteral("Group/Synth One/") + Order << QStringLiteral("Group|Synth One");
    QTest::newRow("deep below presets")
        << Presets + QStringLiteral("Acme/Suite/v2/Acme Verb/") + Order
        << QStringLiteral("v2|Acme Verb");
    QTest::newRow("directly in settings folder")
        << Logic + Order << QStringLiteral("Audio Music Apps|Plug-In Settings");
    QTest::newRow("hidden folder") << Presets + QStringLiteral(".Acme/Hidden Synth/") + Order
                                   << QStringLiteral(".Acme|Hidden Synth");
    QTest::newRow("non-ASCII names")
        << Presets + QStringLiteral("Ärger/Délai ✓/") + Order << QStringLiteral("Ärger|Délai ✓");
    // Files whose names only start with the order file's name, one row per suffix, must produce no
    // row.
    for (const char *suffix : {".original", ".prev", ".downloaded", ".html"}) {
        QTest::newRow(suffix) << Logic + QStringLiteral("Synth One/") + Order +
                                     QLatin1String(suffix)
                              << QString();
    }
    QTest::newRow("other case") << Logic + QStringLiteral("Synth One/csparameterorder.plist")
                                << QString();
    QTest::newRow("other file") << Logic + QStringLiteral("Synth One/Default.pst") << QString();
    QTest::newRow("outside both folders")
        << QStringLiteral("Music/Other/Synth/") + Order << QString();
}

// Each row writes a single file into an empty home, so at most one row can come back; when none is
// expected, the failure message lists what was found. A listed file must come back as "Editable",
// with the same path relative to home.
void TestScan::typeAndPluginFromPath()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QVERIFY(TestFiles::write(home.filePath(file), "x"));

    const QVector<PluginEntry> rows = PluginScanner::scanHome(home.path());
    if (expected.isEmpty()) {
        QVERIFY2(rows.isEmpty(), qPrintable(rowTexts(rows, home.path()).join(u',')));
        return;
    }
    QCOMPARE(rowTexts(rows, home.path()),
             QStringList{expected + QStringLiteral("|Editable|") + file});
}

// The files are written alternating between the roots, so the asserted order, both "Logic
// Built-In" rows before both "Acme" rows, comes from the scanner and not from the order the files
// were created in.
void TestScan::logicRowsComeFirst()
{
    QTemporaryDir home;
    for (const QString &file :
         {Presets + QStringLiteral("Acme/A/") + Order, Logic + QStringLiteral("B/") + Order,
          Presets + QStringLiteral("Acme/C/") + Order, Logic + QStringLiteral("D/") + Order})
        QVERIFY(TestFiles::write(home.filePath(file), "x"));

    const QVector<PluginEntry> rows = PluginScanner::scanHome(home.path());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].type, QStringLiteral("Logic Built-In"));
    QCOMPARE(rows[1].type, QStringLiteral("Logic Built-In"));
    QCOMPARE(rows[2].type, QStringLiteral("Acme"));
    QCOMPARE(rows[3].type, QStringLiteral("Acme"));
}

// Two links sit under the `Logic` root: one to a folder in another temporary tree that holds its
// own order file, and one back to the root itself. Only "Real" may be listed, so neither link is
// walked into.
void TestScan::symlinkedFolderIsNotFollowed()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QVERIFY(TestFiles::write(elsewhere.filePath(QStringLiteral("Linked/") + Order), "x"));
    QVERIFY(TestFiles::write(home.filePath(Logic + QStringLiteral("Real/") + Order), "x"));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("Linked")),
                        home.filePath(Logic + QStringLiteral("Linked"))));
    // A loop back to the top must not make the walk run forever either.
    QVERIFY(QFile::link(home.filePath(Logic), home.filePath(Logic + QStringLiteral("Loop"))));

    const QVector<PluginEntry> rows = PluginScanner::scanHome(home.path());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].plugin, QStringLiteral("Real"));
}

// The opposite case to symlinkedFolderIsNotFollowed: a root itself may be a link. Library/Audio is
// made real, and its Presets entry links to a folder in another temporary tree; the row's path
// must keep the spelling under home, not the link target's.
void TestScan::settingsFolderMayBeALink()
{
    // A library moved to another drive, linked back in place.
    QTemporaryDir home;
    QTemporaryDir drive;
    QVERIFY(TestFiles::write(drive.filePath("Presets/Acme/Delay/" + Order), "x"));
    QVERIFY(TestFiles::makeDir(home.filePath("Library/Audio")));
    QVERIFY(QFile::link(drive.filePath("Presets"), home.filePath(Presets.chopped(1))));

    const QVector<PluginEntry> rows = PluginScanner::scanHome(home.path());
    QCOMPARE(rowTexts(rows, home.path()),
             QStringList{"Acme|Delay|Editable|" + Presets + "Acme/Delay/" + Order});
}

// An empty blocker leaves the home folder empty; every other value names a path, relative to home,
// where a regular file is written in place of a folder.
void TestScan::brokenFoldersAddNoRows_data()
{
    QTest::addColumn<QString>("blocker"); // a regular file where a folder should be
    QTest::newRow("no folders at all") << QString();
    QTest::newRow("settings folder is a file") << Logic.chopped(1);
    QTest::newRow("presets folder is a file") << Presets.chopped(1);
    QTest::newRow("Music is a file") << QStringLiteral("Music");
}

void TestScan::brokenFoldersAddNoRows()
{
    QFETCH(QString, blocker);
    QTemporaryDir home;
    // One good file under the other folder still comes through.
    const bool presetsBlocked = blocker.startsWith(QLatin1String("Library"));
    const QString good = (presetsBlocked ? Logic : Presets + QStringLiteral("Acme/")) +
                         QStringLiteral("Good/") + Order;
    // With no blocker nothing is written at all, so zero rows are expected.
    if (!blocker.isEmpty()) {
        QVERIFY(TestFiles::write(home.filePath(blocker), "not a folder"));
        QVERIFY(TestFiles::write(home.filePath(good), "x"));
    }
    const QVector<PluginEntry> rows = PluginScanner::scanHome(home.path());
    QCOMPARE(rows.size(), blocker.isEmpty() ? 0 : 1);
}

// Scanning again must replace the catalogue rather than add to it: two files give two rows after
// two scans, not four, and the title and helper texts are the ones asking for a pick.
void TestScan::rescanNeverDuplicates()
{
    QTemporaryDir home;
    QVERIFY(TestFiles::write(home.filePath(Logic + QStringLiteral("Synth/") + Order), "x"));
    QVERIFY(TestFiles::write(home.filePath(Presets + QStringLiteral("Acme/Delay/") + Order), "x"));
    PromptRecorder prompts;
    RecordingOpener opener;
    EditorSession session(home.path(), prompts, opener);
    session.scanPlugins();
    session.scanPlugins();
    QCOMPARE(session.catalogue().rowCount(), 2);
    QCOMPARE(session.texts().screenTitle, QStringLiteral("Please Select a plugin"));
    QCOMPARE(session.texts().helper, QStringLiteral("Please Select a Plugin"));

    // A file added since shows up on the next scan, once.
    QVERIFY(TestFiles::write(home.filePath(Logic + QStringLiteral("New/") + Order), "x"));
    session.scanPlugins();
    QCOMPARE(session.catalogue().rowCount(), 3);
    // None of the three scans raises an alert.
    QVERIFY(prompts.alerts.isEmpty());
}

// startScanAhead begins the folder walk before scanPlugins is called. The rows it hands over are
// compared by fileLocation, row by row, with those of a session that only used scanPlugins, so
// order counts as well as content.
void TestScan::scanAheadGivesTheSameRowsOnce()
{
    QTemporaryDir home;
    for (const QString &file :
         {Logic + QStringLiteral("Synth/") + Order, Presets + QStringLiteral("Acme/Delay/") + Order,
          Presets + QStringLiteral("Acme/Verb/") + Order})
        QVERIFY(TestFiles::write(home.filePath(file), "x"));
    PromptRecorder prompts;
    RecordingOpener opener;
    EditorSession plain(home.path(), prompts, opener);
    plain.scanPlugins();

    // The walk started ahead of time gives the rows a scan gives, in order.
    EditorSession ahead(home.path(), prompts, opener);
    ahead.startScanAhead();
    ahead.scanPlugins();
    QCOMPARE(ahead.catalogue().rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(ahead.catalogue().entryAt(row)->fileLocation,
                 plain.catalogue().entryAt(row)->fileLocation);

    // It is used once: the next scan walks the folders again.
    QVERIFY(TestFiles::write(home.filePath(Logic + QStringLiteral("New/") + Order), "x"));
    // Four rows show this scan walked the folders again and saw New; reusing the earlier walk
    // would give three.
    ahead.scanPlugins();
    QCOMPARE(ahead.catalogue().rowCount(), 4);

    // A session that goes before its scan ahead ends waits for it.
    {
        // The session is destroyed at the end of the block right after its walk starts; reaching
        // the next line without a crash or an alert is the check.
        EditorSession dropped(home.path(), prompts, opener);
        dropped.startScanAhead();
    }
    QVERIFY(prompts.alerts.isEmpty());
}

// `kind` says what sits at Special/CSParameterOrder.plist: "fifo" makes a named pipe, "huge" a
// regular file, and any other value is the target of a link made there. `message` is the text the
// alert must put after the path.
void TestScan::specialFilesAreListedAndRefusedOnPick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("named pipe") << "fifo"
                                << "is a named pipe, not a file";
    QTest::newRow("link to /dev/zero") << "/dev/zero"
                                       << "is a device, not a file";
    QTest::newRow("larger than the cap") << "huge"
                                         << "is larger than 64 MiB";
}

void TestScan::specialFilesAreListedAndRefusedOnPick()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir home;
    const QString good = home.filePath(Logic + QStringLiteral("Good/") + Order);
    const QString special = home.filePath(Logic + QStringLiteral("Special/") + Order);
    QVERIFY(TestFiles::write(good, TestFiles::orderPlist({QStringLiteral("1 Volume")})));
    QVERIFY(TestFiles::makeDir(QFileInfo(special).path()));
    // mkfifo with mode 0600 makes the pipe and must return 0. The "huge" file is resized to 64 *
    // 1024 * 1024 + 1 = 67108865 bytes, one byte past the cap the message names.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    else if (kind == QLatin1String("huge"))
        QVERIFY(TestFiles::write(special, "x") && QFile(special).resize(64 * 1024 * 1024 + 1));
    else
        QVERIFY(QFile::link(kind, special));

    // The scan lists what it always listed; picking the odd one tells why it
    // cannot be read, at once, and leaves nothing to edit or save.
    PromptRecorder prompts;
    RecordingOpener opener;
    EditorSession session(home.path(), prompts, opener);
    session.scanPlugins();
    QCOMPARE(session.catalogue().rowCount(), 2);
    // Row order is up to the scanner, so the special row is found by its plug-in name; with two
    // rows, the other one is 1 - specialRow.
    const int specialRow =
        session.catalogue().entryAt(0)->plugin == QLatin1String("Special") ? 0 : 1;
    session.selectPlugin(specialRow);
    session.pickSelectedPlugin();
    QCOMPARE(prompts.alerts.size(), 1);
    // The alert text must hold the full path followed by the message, e.g.
    // ".../Special/CSParameterOrder.plist is a named pipe, not a file"; on failure the whole text
    // is printed.
    QVERIFY2(prompts.alerts[0].second.contains(special + QLatin1Char(' ') + message),
             qPrintable(prompts.alerts[0].second));
    QVERIFY(!session.document().isEditable());

    // Picking the good file afterwards must work normally and add no second alert, so the failed
    // pick left nothing behind that blocks the next one.
    session.selectPlugin(1 - specialRow);
    session.pickSelectedPlugin();
    QVERIFY(session.document().isEditable());
    QCOMPARE(prompts.alerts.size(), 1);
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
