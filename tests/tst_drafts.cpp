#include "editor/DraftKeeper.h"
#include "editor/EditorSession.h"
#include "model/MappingReader.h"
#include "store/SavedDataStore.h"
#include "support/MappingText.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString CannotInitialize = "Failed to initialize the application's saved data";

// A home with one Logic plug-in, "Synth", an editing session over it, and
// drafts kept in a data folder of its own.
struct DraftFixture
{
    QTemporaryDir home;
    QTemporaryDir data;
    QString dataFolder = data.filePath("Corvessa Mapper");
    PromptRecorder prompts;
    RecordingOpener opener;
    SavedDataStore store{dataFolder};
    EditorSession session{home.path(), prompts, opener};
    DraftKeeper drafts{session, store, prompts};
    QString path = TestFiles::logicPluginFile(home.path(), "Synth");

    // The plug-in's file: an effect of `count` parameters, stamped.
    bool writePlugin(int count)
    {
        const QStringList order = TestFiles::numberedEntries("Param", count);
        const QStringList mode{"0"};
        return TestFiles::write(path, TestFiles::orderPlist(order, &order, &mode));
    }
    void pick()
    {
        session.scanPlugins();
        session.selectPlugin(0);
        session.pickSelectedPlugin();
    }
    // Puts the parameter of this row of the table on this control.
    void assign(int row, int control)
    {
        session.selectParameterRow(row);
        session.clickControl(control);
    }
    const Mapping &mapping() const { return session.document().mapping(); }
    // The draft another copy of the program would find on disk.
    std::optional<MappingDraft> draftOnDisk() const
    {
        SavedDataStore reader(dataFolder);
        StoreFailure failure;
        return reader.draft(path, failure);
    }
    // The same, or an empty draft when there is none.
    MappingDraft draftOrNone() const { return draftOnDisk().value_or(MappingDraft()); }
};
} // namespace

class TestDrafts : public QObject
{
    Q_OBJECT
private slots:
    // Times are shown as the user's locale writes them; these tests read them in C's.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void editsAreKeptUntilTheyEnd_data();
    void editsAreKeptUntilTheyEnd();
    void killedEditorsEditsComeBack_data();
    void killedEditorsEditsComeBack();
    void restoreQuestionNamesWhenTheEditsWereMade();
    void editorWorksWithoutDraftsWhenTheStoreCannotOpen_data();
    void editorWorksWithoutDraftsWhenTheStoreCannotOpen();
};

void TestDrafts::editsAreKeptUntilTheyEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("saved") << "save";
    QTest::newRow("undone back to the file") << "undo";
    QTest::newRow("dropped by picking the plug-in again") << "pick";
    QTest::newRow("dropped by switching the mode") << "mode";
}

void TestDrafts::editsAreKeptUntilTheyEnd()
{
    QFETCH(QString, end);
    DraftFixture f;
    QVERIFY(f.writePlugin(12));
    f.pick();
    QVERIFY(f.session.document().isEditable());
    const qint64 fileSize = QFileInfo(f.path).size();
    QVERIFY(!f.draftOnDisk());

    // An edit reaches the file on disk in a moment, with the file it was made on.
    f.assign(7, 0);
    QTRY_VERIFY(f.draftOnDisk());
    QCOMPARE(f.draftOnDisk()->mapping, f.mapping());
    QCOMPARE(f.draftOnDisk()->fileSize, fileSize);
    QCOMPARE(f.draftOnDisk()->fileModified.toMSecsSinceEpoch(),
             QFileInfo(f.path).lastModified().toMSecsSinceEpoch());
    // So does the next one.
    f.assign(9, 1);
    QTRY_COMPARE(f.draftOrNone().mapping, f.mapping());

    if (end == "save") {
        QVERIFY(f.session.files().saveMapping());
    } else if (end == "undo") {
        f.session.document().undoStack().undo();
        QTRY_COMPARE(f.draftOrNone().mapping, f.mapping()); // one edit left
        f.session.document().undoStack().undo();
    } else if (end == "pick") {
        f.session.pickSelectedPlugin();
    } else {
        f.session.switchMode(PluginMode::Instrument);
        QCOMPARE(f.session.document().mode(), PluginMode::Instrument);
    }
    QVERIFY(!f.session.hasUnsavedEdits());
    QTRY_VERIFY(!f.draftOnDisk());
    // The user was never offered edits they had just let go.
    for (const auto &question : f.prompts.questions)
        QVERIFY2(!question.first.startsWith("Restore"), qPrintable(question.first));
    for (const auto &alert : f.prompts.alerts)
        QCOMPARE(alert.first, "New Mapping has been saved");

    // Edits after a save are made on the file as saved.
    if (end == "save") {
        f.assign(11, 2);
        QTRY_VERIFY(f.draftOnDisk());
        QCOMPARE(f.draftOnDisk()->fileSize, QFileInfo(f.path).size());
        QVERIFY(f.draftOnDisk()->fileSize != fileSize);
    }
}

void TestDrafts::killedEditorsEditsComeBack_data()
{
    QTest::addColumn<bool>("fileChanged");
    QTest::addColumn<UserPrompts::RestoreAnswer>("answer");
    QTest::newRow("restored") << false << UserPrompts::RestoreAnswer::Restore;
    QTest::newRow("restored over a file changed on disk")
        << true << UserPrompts::RestoreAnswer::Restore;
    QTest::newRow("discarded") << false << UserPrompts::RestoreAnswer::Discard;
}

void TestDrafts::killedEditorsEditsComeBack()
{
    QFETCH(bool, fileChanged);
    QFETCH(UserPrompts::RestoreAnswer, answer);

    const QString editor = QCoreApplication::applicationDirPath() + "/draft_editor";
    QVERIFY(QFileInfo(editor).isExecutable());
    DraftFixture f;
    QVERIFY(f.writePlugin(12));

    // Another process edits the plug-in and is killed once its edits are kept.
    QProcess process;
    process.start(editor, {f.home.path(), f.dataFolder});
    QVERIFY(process.waitForStarted());
    QByteArray output;
    while (!output.endsWith("drafted\n")) {
        QVERIFY2(process.waitForReadyRead(30000), process.readAllStandardError().constData());
        output += process.readAllStandardOutput();
    }
    process.kill(); // SIGKILL: nothing runs on the way out
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    const QString edited = QString::fromUtf8(output.chopped(int(strlen("drafted\n"))));
    QVERIFY(edited.startsWith("mode 1, 2 pages\n"));

    if (fileChanged)
        QVERIFY(f.writePlugin(13));
    const Mapping inFile = MappingReader::read(f.path, std::nullopt).mapping;

    f.prompts.restoreAnswer = answer;
    f.pick();
    QCOMPARE(f.prompts.questions.size(), 1);
    const auto [title, detail] = f.prompts.questions[0];
    QVERIFY2(QRegularExpression("^Restore unsaved edits from \\S.*\\?$").match(title).hasMatch(),
             qPrintable(title));
    QVERIFY2(detail.contains("Synth"), qPrintable(detail));
    QCOMPARE(detail.contains("The plug-in's file has changed on disk"), fileChanged);
    QVERIFY(f.prompts.alerts.isEmpty());

    if (answer == UserPrompts::RestoreAnswer::Discard) {
        QCOMPARE(f.mapping(), inFile);
        QVERIFY(!f.session.hasUnsavedEdits());
        QTRY_VERIFY(!f.draftOnDisk());
        f.pick(); // asks no more
        QCOMPARE(f.prompts.questions.size(), 1);
        return;
    }
    // Exactly the edited mapping, as unsaved edits over the file: one undo
    // brings back what the file holds.
    QCOMPARE(mappingText(f.mapping()), edited);
    QVERIFY(f.session.hasUnsavedEdits());
    QCOMPARE(f.session.currentPage(), 1);
    QCOMPARE(f.session.document().undoStack().undoText(), "Restore Unsaved Edits");
    // Kept again, now made on the file as it is.
    QTRY_COMPARE(f.draftOrNone().fileSize, QFileInfo(f.path).size());
    QCOMPARE(mappingText(f.draftOnDisk()->mapping), edited);
    f.session.document().undoStack().undo();
    QCOMPARE(f.mapping(), inFile);
    QVERIFY(!f.session.hasUnsavedEdits());
    QTRY_VERIFY(!f.draftOnDisk());
}

void TestDrafts::restoreQuestionNamesWhenTheEditsWereMade()
{
    DraftFixture f;
    QVERIFY(f.writePlugin(12));
    Mapping edited = MappingReader::read(f.path, std::nullopt).mapping;
    edited.slotList[4].paramNum = "9";
    edited.slotList[4].parameter = "Param 9";
    const QFileInfo file(f.path);
    {
        SavedDataStore earlier(f.dataFolder);
        earlier.stageDraft({f.path, edited, file.size(), file.lastModified(),
                            QDateTime(QDate(2021, 3, 4), QTime(17, 26))});
        QVERIFY(!earlier.save().failed());
    }
    f.pick();
    QCOMPARE(f.prompts.questions.size(), 1);
    const QString title = f.prompts.questions[0].first;
    QVERIFY2(title.startsWith("Restore unsaved edits from ") && title.endsWith("?"),
             qPrintable(title));
    QVERIFY2(title.contains("17:26") && title.contains("21"), qPrintable(title));
    QVERIFY(!f.prompts.questions[0].second.contains("changed on disk"));
    QCOMPARE(f.mapping(), edited);
}

void TestDrafts::editorWorksWithoutDraftsWhenTheStoreCannotOpen_data()
{
    QTest::addColumn<bool>("fileAsFolder");
    QTest::newRow("a file in place of the data folder") << true;
    QTest::newRow("a store file of garbage") << false;
}

void TestDrafts::editorWorksWithoutDraftsWhenTheStoreCannotOpen()
{
    QFETCH(bool, fileAsFolder);
    DraftFixture f;
    QVERIFY(f.writePlugin(12));
    const QString storeFile = f.dataFolder + "/CorvessaMapper.storedata";
    QVERIFY(TestFiles::write(fileAsFolder ? f.dataFolder : storeFile,
                             QByteArray("garbage, not SQLite\n").repeated(50)));

    f.pick();
    QCOMPARE(f.prompts.alerts.size(), 1);
    QCOMPARE(f.prompts.alerts[0].first, CannotInitialize);
    if (fileAsFolder)
        QCOMPARE(f.prompts.alerts[0].second,
                 "Expected a folder to store application data, found a file (" + f.dataFolder +
                     ").");
    else
        QVERIFY(f.prompts.alerts[0].second.startsWith(
            "There was an error creating or loading the application's saved data.\n\n"));
    QVERIFY(f.prompts.questions.isEmpty());

    // Editing, undoing and saving go on as ever, with nothing kept aside.
    const Mapping before = f.mapping();
    f.assign(7, 0);
    QVERIFY(f.mapping() != before);
    QVERIFY(!f.store.hasPendingChanges());
    f.session.document().undoStack().undo();
    QCOMPARE(f.mapping(), before);
    f.session.document().undoStack().redo();
    QVERIFY(f.session.files().saveMapping());
    QCOMPARE(f.prompts.alerts.size(), 2);
    QCOMPARE(f.prompts.alerts[1].first, "New Mapping has been saved");
    QVERIFY(QFileInfo(fileAsFolder ? f.dataFolder : storeFile).isFile());

    // The next pick asks for the store again, and says again that it cannot be had.
    f.pick();
    QCOMPARE(f.prompts.alerts.size(), 3);
    QCOMPARE(f.prompts.alerts[2].first, CannotInitialize);

    // Once the way is clear, the next pick opens it and edits are kept again.
    QVERIFY(QFile::remove(fileAsFolder ? f.dataFolder : storeFile));
    f.pick();
    QCOMPARE(f.prompts.alerts.size(), 3);
    f.assign(9, 1);
    QTRY_VERIFY(f.draftOnDisk());
    QCOMPARE(f.draftOnDisk()->mapping, f.mapping());
}

QTEST_GUILESS_MAIN(TestDrafts)
#include "tst_drafts.moc"
