/*
 * Drives the quit path of the assembled application and checks which questions and alerts the user
 * sees, whether the window goes, and what draft of unsaved edits is left in the data folder. The
 * Application helper wires the session, store, draft keeper, quit decision and main window over
 * temporary folders, with a PromptRecorder that answers questions from preset fields and records
 * their titles and details. quitDecision runs one row per combination of quit gesture, edit,
 * answer and store failure; a second test checks drafts for a ViewController given its own data
 * folder, and a third shows real message boxes and clicks their buttons.
 */
#include "editor/CloudActions.h"
#include "editor/DraftKeeper.h"
#include "editor/EditorSession.h"
#include "editor/QuitDecision.h"
#include "store/SavedDataStore.h"
#include "support/CloudFixture.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/ViewController.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Title the quit-anyway question must carry; quitDecision also uses it to tell whether that
// question was asked.
const QString QuitQuestion = "Could not save changes while quitting. Quit anyway?";
const QString QuitDetail =
    "Quitting now will lose any changes you have made since the last successful save";

// The application as main() puts it together, over a temporary home with two
// plug-ins and a data folder of its own.
struct Application
{
    // Both temporary folders, and so every file the test writes under them, are removed when the
    // Application goes out of scope.
    QTemporaryDir home;
    QTemporaryDir data;
    QString dataFolder = data.filePath("Corvessa Mapper");
    PromptRecorder prompts;
    RecordingOpener opener;
    // Members are built in declaration order, so the folders and recorder exist before the parts
    // they are handed to; moving these lines up would pass references to objects not yet built.
    SavedDataStore store{dataFolder};
    EditorSession session{home.path(), prompts, opener};
    CloudFixture cloudParts{"http://127.0.0.1:9/"};
    CloudActions cloud{cloudParts.client, cloudParts.credentials, session, prompts};
    DraftKeeper drafts{session, store, prompts};
    // The quit decision sees the session, drafts and store, and the window is handed it by
    // pointer.
    QuitDecision quit{session, drafts, store, prompts};
    MainWindow window{session, cloud, &quit};

    Application()
    {
        // The plug-ins are written before the scan, so the catalogue lists them by the time a test
        // picks one.
        TestFiles::writeTwoPlugins(home.path());
        session.scanPlugins();
        window.show();
        window.activateWindow();
    }
    void pick(const QString &plugin)
    {
        // Selects every catalogue row whose plug-in name matches; with no match nothing is
        // selected.
        for (int row = 0; row < session.catalogue().rowCount(); ++row)
            if (session.catalogue().entryAt(row)->plugin == plugin)
                session.selectPlugin(row);
    }
    // The draft of the loaded plug-in that the next start would find.
    std::optional<MappingDraft> draftOnDisk() const
    {
        // A fresh reader opens the folder, so the check sees what is on disk, not anything held
        // only by app.store.
        SavedDataStore reader(dataFolder);
        StoreFailure failure;
        return reader.draft(session.document().filePath(), failure);
    }
    // Quits the way the user chose; true when the window went.
    bool quitBy(const QString &how)
    {
        // close() reports directly whether the window accepted the close; the menu and key paths
        // return nothing, so the result is read from whether the window is still shown.
        if (how == "close")
            return window.close();
        if (how == "menu")
            window.content().actions().quit->trigger();
        else
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        return !window.isVisible();
    }
};

// Keeps only the titles of the recorded (title, detail) pairs, in the order they were recorded.
QStringList titles(const QVector<QPair<QString, QString>> &prompts)
{
    QStringList titles;
    for (const auto &prompt : prompts)
        titles << prompt.first;
    return titles;
}
} // namespace

class TestQuit : public QObject
{
    Q_OBJECT
private slots:
    // Test mode keeps standard paths out of the user's real folders for the whole run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void quitDecision_data();
    void quitDecision();
    void windowOfItsOwnKeepsDraftsInTheDataFolderGiven();
    void questionsShowTheirButtons_data();
    void questionsShowTheirButtons();
};

void TestQuit::quitDecision_data()
{
    QTest::addColumn<QString>("how"); // close, menu (File > Quit) or keys (Ctrl+Q)
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("edit");
    // The answer the recorder gives to the unsaved-mapping question.
    QTest::addColumn<UserPrompts::CloseAnswer>("closeAnswer");
    QTest::addColumn<bool>("storeFails");
    // Whether the recorder says yes to the quit-anyway question.
    QTest::addColumn<bool>("quitAnyway");
    QTest::addColumn<bool>("quits");
    // Titles of the questions expected, in the order asked.
    QTest::addColumn<QStringList>("questions");

    const auto save = UserPrompts::CloseAnswer::Save;
    const auto discard = UserPrompts::CloseAnswer::Discard;
    const QString unsaved = "Unsaved mapping";
    // With no plug-in picked nothing can be pending, so no question is asked and the window
    // closes.
    QTest::newRow("nothing opened")
        << "close" << false << false << save << false << false << true << QStringList();
    QTest::newRow("nothing pending")
        << "menu" << true << false << save << false << false << true << QStringList();
    QTest::newRow("pending, saved cleanly")
        << "keys" << true << true << save << false << false << true << QStringList{unsaved};
    QTest::newRow("pending after letting the edits go")
        << "close" << true << true << discard << false << false << true << QStringList{unsaved};
    // The last two rows differ only in the quit-anyway answer: yes lets the window go, no keeps
    // it.
    QTest::newRow("saving fails, quit anyway") << "menu" << true << true << discard << true << true
                                               << true << QStringList{unsaved, QuitQuestion};
    QTest::newRow("saving fails, cancel") << "keys" << true << true << discard << true << false
                                          << false << QStringList{unsaved, QuitQuestion};
}

void TestQuit::quitDecision()
{
    QFETCH(QString, how);
    QFETCH(bool, pick);
    QFETCH(bool, edit);
    QFETCH(UserPrompts::CloseAnswer, closeAnswer);
    QFETCH(bool, storeFails);
    QFETCH(bool, quitAnyway);
    QFETCH(bool, quits);
    QFETCH(QStringList, questions);
    const auto save = UserPrompts::CloseAnswer::Save;

    Application app;
    // Waiting for activation lets the Ctrl+Q key click reach the window.
    QVERIFY(QTest::qWaitForWindowActive(&app.window));
    if (pick)
        app.pick("Acme Delay");
    if (edit) {
        app.session.selectParameterRow(2);
        app.session.clickControl(3);
        QTRY_VERIFY(app.draftOnDisk()); // the edit is kept aside
    }
    const Mapping edited = app.session.document().mapping();
    // A folder at the store's file path plus "-journal" is what blocks later writes; it is removed
    // again after the prompt checks, before drafts are read back.
    const QString journal = app.store.filePath() + "-journal";
    if (storeFails) // the data folder can no longer be written, as on a full disk
        QVERIFY(QDir().mkpath(journal));

    app.prompts.closeAnswer = closeAnswer;
    app.prompts.quitAnyway = quitAnyway;
    // The answers are set before the quit because the questions are asked during it.
    QCOMPARE(app.quitBy(how), quits);
    QCOMPARE(titles(app.prompts.questions), questions);
    if (questions.contains(QuitQuestion))
        QCOMPARE(app.prompts.questions.last().second, QuitDetail);
    // Besides the mapping's own confirmation, only a failed save is shown.
    QStringList alerts;
    // A save chosen for real edits confirms itself; a discard adds no alert.
    if (edit && closeAnswer == save)
        alerts << "New Mapping has been saved";
    if (storeFails)
        alerts << "Failed to save the application's saved data";
    QCOMPARE(titles(app.prompts.alerts), alerts);
    // The data folder exists only in rows that picked a plug-in, so starting and quitting alone
    // creates nothing.
    QCOMPARE(QFileInfo::exists(app.dataFolder), pick);
    if (storeFails)
        QVERIFY(QDir(journal).removeRecursively());

    if (quits) {
        // What the quit saved is on disk already: no draft of edits the user
        // saved or let go, unless saving failed and the user quit anyway.
        if (edit)
            QCOMPARE(bool(app.draftOnDisk()), storeFails);
        return;
    }
    // Cancel: the window stays with its edits, and they are kept aside again.
    QVERIFY(app.window.isVisible());
    QVERIFY(app.window.isWindowModified());
    QVERIFY(app.session.hasUnsavedEdits());
    QCOMPARE(app.session.document().mapping(), edited);
    // Waiting until the store reports nothing pending makes the draft read below see the draft
    // written after the cancel.
    QTRY_VERIFY(!app.store.hasPendingChanges());
    QVERIFY(app.draftOnDisk());
    QCOMPARE(app.draftOnDisk()->mapping, edited);
}

void TestQuit::windowOfItsOwnKeepsDraftsInTheDataFolderGiven()
{
    QTemporaryDir home;
    QTemporaryDir data;
    TestFiles::writeTwoPlugins(home.path());
    PromptRecorder prompts;
    RecordingOpener opener;
    CloudFixture cloudParts("http://127.0.0.1:9/");
    ViewController::Setup setup;
    setup.home = home.path();
    setup.prompts = &prompts;
    setup.opener = &opener;
    setup.settings = &cloudParts.settings;
    setup.pins = &cloudParts.pins;
    setup.cloudBaseUrl = "http://127.0.0.1:9/";
    // The data folder is given explicitly, and the draft checks below read from that same path.
    setup.dataFolder = data.filePath("kept");
    ViewController view(setup);
    view.show();

    EditorSession &session = view.session();
    for (int row = 0; row < session.catalogue().rowCount(); ++row)
        if (session.catalogue().entryAt(row)->plugin == "Synth One")
            session.selectPlugin(row);
    session.selectParameterRow(4);
    session.clickControl(0);
    const QString path = session.document().filePath();
    // Reads the draft through a separate store on the given folder each time it is called.
    const auto draftOnDisk = [&] {
        SavedDataStore reader(setup.dataFolder);
        StoreFailure failure;
        return reader.draft(path, failure);
    };
    QTRY_VERIFY(draftOnDisk());
    QCOMPARE(draftOnDisk()->mapping, session.document().mapping());

    // Discarding on close must remove the draft and raise no alert.
    prompts.closeAnswer = UserPrompts::CloseAnswer::Discard;
    QVERIFY(view.close());
    QVERIFY(!draftOnDisk());
    QVERIFY(prompts.alerts.isEmpty());
}

void TestQuit::questionsShowTheirButtons_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("accepted"); // Restore, or Quit anyway

    const QStringList restore{"Discard", "Restore"};
    const QStringList quit{"Cancel", "Quit anyway"};
    QTest::newRow("restore: Restore") << "restore" << restore << "Restore" << true;
    QTest::newRow("restore: Discard") << "restore" << restore << "Discard" << false;
    QTest::newRow("quit: Quit anyway") << "quit" << quit << "Quit anyway" << true;
    QTest::newRow("quit: Cancel") << "quit" << quit << "Cancel" << false;
    QTest::newRow("quit: Escape") << "quit" << quit << "" << false;
}

void TestQuit::questionsShowTheirButtons()
{
    QFETCH(QString, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, click);
    QFETCH(bool, accepted);

    // These prompts are real message boxes with a real parent widget, not the recorder.
    QWidget parent;
    MessageBoxPrompts prompts(&parent);
    // Markup in title and detail shows how each is rendered; only the detail is required to be
    // plain text.
    const QString title = "Restore <b>unsaved</b> edits from 4 Mar 2021 17:26?";
    const QString detail = "The mapping of <i>Loud</i> & Co had edits.";
    QString seenText, seenDetail;
    QStringList seenButtons;
    bool modal = false;
    Qt::TextFormat detailFormat = Qt::AutoText;
    // Queued with a zero timeout, this runs once the prompt's modal loop is spinning, finds the
    // box as the active modal widget, records what it shows, then answers it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        seenDetail = box->informativeText();
        modal = box->windowModality() == Qt::ApplicationModal;
        // The informative label is found by Qt's object name to read its text format.
        detailFormat = box->findChild<QLabel *>("qt_msgbox_informativelabel")->textFormat();
        for (QAbstractButton *button : box->buttons())
            seenButtons << button->text();
        // An empty click means Escape, which must count as refusal.
        if (click.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons())
            if (button->text() == click)
                button->click();
    });
    // The restore question counts as accepted only when it returns Restore; the quit question
    // returns a bool directly.
    const bool answer = question == "restore" ? prompts.askRestoreEdits(title, detail) ==
                                                    UserPrompts::RestoreAnswer::Restore
                                              : prompts.confirmQuitAnyway(title, detail);
    QCOMPARE(answer, accepted);
    QCOMPARE(seenText, title);
    QCOMPARE(seenDetail, detail);
    // Sorting makes the check independent of the order the box lays its buttons out in.
    seenButtons.sort();
    QCOMPARE(seenButtons, buttons);
    // The prompt must block the whole application, not only its parent window.
    QVERIFY(modal);
    QCOMPARE(detailFormat, Qt::PlainText);
}

QTEST_MAIN(TestQuit)
#include "tst_quit.moc"
