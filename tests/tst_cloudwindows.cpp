#include "cloud/CloudCall.h"
#include "cloud/CloudClient.h"
#include "cloud/LibraryListModel.h"
#include "cloud/LoginState.h"
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "support/CloudFixture.h"
#include "support/FakeCloudServer.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"
#include "ui/ViewController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using Answer = FakeCloudServer::Answer;
using Alerts = QVector<QPair<QString, QString>>;
// Registering Answer as a metatype lets it serve as a QTest data column through addColumn<Answer>
// and QFETCH.
Q_DECLARE_METATYPE(FakeCloudServer::Answer)

namespace {
// The only check-user body these tests treat as a log-in. The "OK without line feeds" row shows
// that a bare OK does not count, so the line feeds are part of the match.
const QByteArray Accepted = "\nOK\n";
// Stands for any body other than Accepted; none of the checks depends on its wording.
const QByteArray Refused = "Wrong user name or PIN";
// Long enough for a reply from 127.0.0.1, short enough to wait out a stall.
constexpr int ShortTimeoutMs = 300;
// Only an upper bound: qWaitFor returns as soon as its condition holds, so a passing test rarely
// waits this long.
constexpr int NetworkWaitMs = 10000;

// Alert details are compared exactly, so these texts must match the window's wording character for
// character.
const QString LoginFailedDetail = "Please recheck your sign-in details and try again";
const QString LoadedDetail = "Loaded cloud file into interface memory, please remember to save "
                             "if you wish to make this your new default mapping";

// Where the library's shared file lives below the cloud, and what it holds:
// a mapping of Synth One with another parameter on the first control.
const QByteArray SharedFileLocation = "files/shared.plist";
// The target the fake server sees for the file, that is, the location with a leading slash.
// offerSharedFile scripts it, and downloadForAnotherPluginIsNotLoaded compares incoming paths with
// it.
const QByteArray SharedFilePath = "/" + SharedFileLocation;
QByteArray sharedMapping()
{
    const QStringList unique{"1 Master Volume", "2 Param 2", "3 Param 3", "41 Shimmer"};
    const QStringList mode{"1"};
    // The order puts Shimmer first, then Param 3, then Master Volume. After a load the tests
    // therefore expect vxControl1, vxControl2 and vxControl3 to show those three names.
    return TestFiles::orderPlist({"41 Shimmer", "3 Param 3", "1 Master Volume"}, &unique, &mode);
}

// One element of a listing reply.
QByteArray entryJson(const QByteArray &patchID, const QByteArray &comments)
{
    // patchID goes in raw, so "12" becomes a JSON number and "\"A 7\"" a JSON string. The comments
    // are placed between quotes without escaping. Example: entryJson("12", "Warm pads") gives
    // {"patchID":12,"fileLocation":"files/shared.plist","userComments":"Warm pads"}.
    return R"({"patchID":)" + patchID + R"(,"fileLocation":")" + SharedFileLocation +
           R"(","userComments":")" + comments + R"("})";
}

// The upload's form, written out by hand: the bytes the cloud's script reads.
QByteArray expectedForm(const QByteArray &fileBytes)
{
    // A fixed boundary. The upload body is compared byte for byte with this form, so any change to
    // the boundary, headers or line endings fails the upload test.
    const QByteArray boundary = "---------------------------14737809831466499882746641449";
    // The form opens with CRLF before the first boundary and closes with the boundary followed by
    // "--". The file's bytes sit between the part headers and the closing boundary.
    return "\r\n--" + boundary + "\r\n" +
           "Content-Disposition: form-data; name=\"userfile\"; "
           "filename=\"CSParameterOrder.plist\"\r\n" +
           "Content-Type: application/octet-stream\r\n\r\n" + fileBytes + "\r\n--" + boundary +
           "--\r\n";
}

// Records the deepest event loop that ran while it was alive. The test only
// ever spins events itself, so anything above 0 is a loop the program ran.
struct LoopProbe
{
    QTimer timer;
    int deepest = 0;
    LoopProbe()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // loopLevel counts the event loops running in exec on this thread. The deepest level
            // seen during the test is kept.
            deepest = std::max(deepest, QThread::currentThread()->loopLevel());
        });
        // A zero-interval timer fires on each pass through event processing, so every spin samples
        // the nesting level.
        timer.start(0);
    }
};

// The editor's window on a temporary home with two plug-ins, its preferences
// in a temporary file, the PIN in memory and the cloud on 127.0.0.1.
struct Window
{
    FakeCloudServer server;
    QTemporaryDir home;
    QTemporaryDir preferences;
    // The preferences file lives beside the test, so the tests can read its raw bytes and check
    // which values were written. It depends on preferences being declared before it, because
    // member initialisers run in declaration order.
    QSettings settings{preferences.filePath("preferences.ini"), QSettings::IniFormat};
    // Holds the PIN as an optional. Setting available to false makes the store unusable, which
    // missingKeychainIsToldOnce relies on.
    MemoryCredentialStore pins;
    PromptRecorder alerts;
    RecordingOpener opener;
    std::unique_ptr<ViewController> view;
    // Initialised from home, so it must stay declared after home.
    const QString synthFile = TestFiles::logicPluginFile(home.path(), "Synth One");

    // The tests pick rows named "Synth One" and "Acme Delay" from what this writes.
    Window() { TestFiles::writeTwoPlugins(home.path()); }

    // What an earlier run left: the name in the preferences, the PIN in the store.
    void storeCredentials(const QString &userName, const QString &pin)
    {
        // The name goes into the preferences under "uName" and the PIN into the store, which is
        // where the window reads both at start-up.
        settings.setValue("uName", userName);
        pins.pin = pin;
    }
    // Builds and shows the window; its start-up check goes out from here.
    bool open()
    {
        // Listening comes first, so a failed listen returns before any window is built or the base
        // URL is read.
        if (!server.listen())
            return false;
        ViewController::Setup setup;
        setup.home = home.path();
        setup.prompts = &alerts;
        setup.opener = &opener;
        setup.settings = &settings;
        setup.pins = &pins;
        setup.cloudBaseUrl = server.baseUrl();
        view = std::make_unique<ViewController>(setup);
        view->show();
        return view->isVisible();
    }
    // Opens the window with `userName` logged in by the start-up check.
    bool openLoggedIn(const QString &userName = "alice")
    {
        // The PIN "1234" is fixed here; newAccountShowsTheCloudsReply checks that it survives
        // untouched.
        storeCredentials(userName, "1234");
        // Scripted before open() because the start-up check goes out while the window is being
        // built.
        server.setAnswer("/checkuser.php", Answer::reply(Accepted));
        // Uses qWaitFor's default timeout, not NetworkWaitMs.
        return open() && QTest::qWaitFor([this] { return cloud().loginState().isLoggedIn(); });
    }

    CloudActions &cloud() const { return view->cloud(); }
    EditorSession &session() const { return view->session(); }
    const QVector<ParameterEntry> &slotList() const { return session().document().slotList(); }
    // Looks a widget up by object name among the view's descendants; the result is null when none
    // matches.
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return view->findChild<T *>(name);
    }
    QString text(const QString &label) const { return child<QLabel>(label)->text(); }
    // Reads the tooltip rather than the text; the tests read the vxControl labels this way to get
    // a parameter's name.
    QString fullText(const QString &label) const { return child<QLabel>(label)->toolTip(); }
    // isVisible is true only when the widget and all its ancestors are shown.
    bool isShown(const char *window) const { return child(QLatin1String(window))->isVisible(); }
    QDialog *busyIndicator() const { return child<QDialog>("cloudBusyIndicator"); }

    void click(const QString &name) const
    {
        auto *button = child<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        // A press and release at the button's centre, so the button's clicked signal fires as it
        // would for a user.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    void type(const QString &field, const QString &text) const
    {
        auto *edit = child<QLineEdit>(field);
        QVERIFY2(edit, qPrintable(field));
        // Clearing first makes the field hold only the new text; keyClicks sends real key events,
        // so edit signals fire as they would for typing.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Picks the plug-in row with that name in the table, as a click would.
    void pick(const QString &plugin) const
    {
        auto *table = child<QTableView>("pluginTableView");
        // Scans column 0 for an exact name match and clicks that cell in the viewport, which is
        // the widget that receives a table's mouse events.
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex cell = table->model()->index(row, 0);
            if (cell.data().toString() == plugin) {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(cell).center());
                return;
            }
        }
        QFAIL("no such plug-in row");
    }
    // The names in the parameter table, in the order shown.
    QStringList parameterNames() const
    {
        const QAbstractItemModel *rows = child<QTableView>("tablePlistOfSelectedPlugin")->model();
        QStringList names;
        for (int row = 0; row < rows->rowCount(); ++row)
            names << rows->index(row, ParameterListModel::ParameterColumn).data().toString();
        return names;
    }
    // Clicks a row of a table, as the user would.
    void clickRow(const QString &tableName, int row) const
    {
        auto *table = child<QTableView>(tableName);
        // visualRect is in viewport coordinates, so the click goes to the viewport; the row must
        // be on screen for the rectangle to be hit.
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Types the pair into the account window and presses Log In.
    void attemptLogin(const QString &userName, const QString &pin) const
    {
        // The account window must be open before its fields exist to type into; type clears each
        // field, so earlier text cannot leak into the request.
        click("vxLoginToCloudAccount");
        type("cwinUserName", userName);
        type("cwinPinCode", pin);
        click("cwinLoginAttempt");
    }
    // Lists the library for the picked plug-in, the cloud replying `listing`.
    bool listLibrary(const QByteArray &listing)
    {
        // The listing answer has to be scripted before the click, which sends the request at once.
        // The wait ends only when the actions are idle and the download window is showing.
        server.setAnswer("/vx_listplists.php", Answer::reply(listing));
        click("vxCommunityLibraryDownload");
        return QTest::qWaitFor(
            [this] { return !cloud().isBusy() && isShown("cwinDownloadWindow"); });
    }
    // Scripts the registration and the shared file's answer.
    void offerSharedFile(const Answer &fileAnswer)
    {
        // Scripts both steps of a load: the registration first and the file fetch second, the
        // order loadedDownloadIsAnUndoableEdit checks.
        server.setAnswer("/vx_downloadreg.php", Answer::reply("registered"));
        server.setAnswer(SharedFilePath, fileAnswer);
    }

    // Every request so far as "METHOD target", oldest first.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> lines;
        // The target keeps its query, e.g. "POST /checkuser.php?userName=alice&pinCode=1234", so a
        // test can compare the encoded parameters.
        for (const FakeCloudServer::Request &request : server.requests())
            lines << request.method + ' ' + request.target;
        return lines;
    }
    // The first request with exactly this method and target, once it arrives.
    std::optional<FakeCloudServer::Request> waitForRequest(const QByteArray &line) const
    {
        // Returns the earliest request with that exact line. The search runs once more after the
        // wait to return the match itself.
        const auto find = [&]() -> std::optional<FakeCloudServer::Request> {
            for (const FakeCloudServer::Request &request : server.requests())
                if (request.method + ' ' + request.target == line)
                    return request;
            return std::nullopt;
        };
        return QTest::qWaitFor([&] { return find().has_value(); }, NetworkWaitMs) ? find()
                                                                                  : std::nullopt;
    }
    // Waits until no call and no download is on its way, each reply handled.
    bool settle() const
    {
        return QTest::qWaitFor(
            [this] {
                // A call counts as under way while a CloudCall object is still a child of the
                // client, so an empty list means every reply has been handled.
                return cloud().client().findChildren<CloudCall *>().isEmpty() &&
                       !cloud().isDownloading();
            },
            NetworkWaitMs);
    }
    bool waitForAlert() const
    {
        // Returns on the first alert; the tests then compare the whole list, which also catches
        // alerts they did not expect.
        return QTest::qWaitFor([this] { return !alerts.alerts.isEmpty(); }, NetworkWaitMs);
    }
    QStringList alertTitles() const
    {
        QStringList titles;
        for (const auto &alert : alerts.alerts)
            titles << alert.first;
        return titles;
    }
};
} // namespace

class TestCloudWindows : public QObject
{
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths to test-only locations, so the window's standard paths stay
    // away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startUpChecksTheStoredPair_data();
    void startUpChecksTheStoredPair();
    void loginAttemptKeepsThePair_data();
    void loginAttemptKeepsThePair();
    void missingKeychainIsToldOnce();
    void newAccountShowsTheCloudsReply_data();
    void newAccountShowsTheCloudsReply();
    void uploadSendsTheFileAsSaved_data();
    void uploadSendsTheFileAsSaved();
    void listingFillsTheLibraryWindow_data();
    void listingFillsTheLibraryWindow();
    void selectingAnEntryShowsItsComments();
    void returnKeyRunsTheWindowsButton_data();
    void returnKeyRunsTheWindowsButton();
    void loadedDownloadIsAnUndoableEdit_data();
    void loadedDownloadIsAnUndoableEdit();
    void failedDownloadChangesNothing_data();
    void failedDownloadChangesNothing();
    void downloadForAnotherPluginIsNotLoaded();
    void cancelEndsTheWaitAsNoReply_data();
    void cancelEndsTheWaitAsNoReply();
    void pickingAPluginClosesTheCloudWindows();
};

void TestCloudWindows::startUpChecksTheStoredPair_data()
{
    QTest::addColumn<QString>("userName");  // null: nothing stored
    QTest::addColumn<QString>("pin");       // in the credential store; null: none
    QTest::addColumn<QString>("legacyPin"); // an earlier version's plain-text uPIN
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expectedTarget");
    QTest::addColumn<QString>("expectedLabel");

    // The check-user request carries the name and PIN as query parameters, even in a POST.
    QTest::newRow("accepted") << "alice"
                              << "1234" << QString() << Accepted
                              << QByteArray("/checkuser.php?userName=alice&pinCode=1234")
                              << "Logged in as alice";
    // Both values are sent UTF-8 percent-encoded: "Zoë Smith" becomes Zo%C3%AB%20Smith and "12 34"
    // becomes 12%2034.
    QTest::newRow("name written as typed")
        << "Zoë Smith"
        << "12 34" << QString() << Accepted
        << QByteArray("/checkuser.php?userName=Zo%C3%AB%20Smith&pinCode=12%2034")
        << "Logged in as Zoë Smith";
    // With no PIN in the store, the plain-text uPIN from the preferences is sent instead.
    QTest::newRow("legacy PIN still read")
        << "bob" << QString() << "9876" << Accepted
        << QByteArray("/checkuser.php?userName=bob&pinCode=9876") << "Logged in as bob";
    // A body without the surrounding line feeds is not a log-in.
    QTest::newRow("OK without line feeds")
        << "alice"
        << "1234" << QString() << QByteArray("OK")
        << QByteArray("/checkuser.php?userName=alice&pinCode=1234") << "Not Logged In";
    QTest::newRow("empty reply") << "alice"
                                 << "1234" << QString() << QByteArray()
                                 << QByteArray("/checkuser.php?userName=alice&pinCode=1234")
                                 << "Not Logged In";
    // Even with nothing stored, the check goes out with both parameters empty.
    QTest::newRow("nothing stored")
        << QString() << QString() << QString() << Refused
        << QByteArray("/checkuser.php?userName=&pinCode=") << "Not Logged In";
}

void TestCloudWindows::startUpChecksTheStoredPair()
{
    QFETCH(QString, userName);
    QFETCH(QString, pin);
    QFETCH(QString, legacyPin);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expectedTarget);
    QFETCH(QString, expectedLabel);

    Window window;
    // Null columns skip the write entirely, so a row can tell a missing value from an empty one.
    if (!userName.isNull())
        window.settings.setValue("uName", userName);
    if (!pin.isNull())
        window.pins.pin = pin;
    if (!legacyPin.isNull())
        window.settings.setValue("uPIN", legacyPin);
    // Scripted before open(), since the check leaves while the window is built.
    window.server.setAnswer("/checkuser.php", Answer::reply(reply));
    QVERIFY(window.open());

    // The window is up before the cloud has answered, and nothing holds it.
    QCOMPARE(window.text("labLoggedInAs"), "Not Logged In");
    QVERIFY(!window.child("vx_btn_cloudLibrary")->isEnabled());
    QVERIFY(!window.busyIndicator()->isVisible());

    // Waiting for the request first proves the check went out after the window was already up.
    QVERIFY(window.waitForRequest("POST " + expectedTarget));
    QVERIFY(window.settle());
    QCOMPARE(window.text("labLoggedInAs"), expectedLabel);
    // The library button follows the log-in: it is enabled only when the label names a user.
    QCOMPARE(window.child("vx_btn_cloudLibrary")->isEnabled(), expectedLabel != "Not Logged In");
    // The start-up check raises no alert, not even when it fails.
    QCOMPARE(window.alerts.alerts, Alerts());
}

void TestCloudWindows::loginAttemptKeepsThePair_data()
{
    QTest::addColumn<bool>("loggedInBefore"); // as alice, by the start-up check
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("accepted") << false << Answer::reply(Accepted) << true;
    QTest::newRow("refused") << false << Answer::reply(Refused) << false;
    QTest::newRow("no reply") << false << Answer::drop() << false;
    QTest::newRow("accepted after another user") << true << Answer::reply(Accepted) << true;
    QTest::newRow("refused after a log-in") << true << Answer::reply(Refused) << false;
}

void TestCloudWindows::loginAttemptKeepsThePair()
{
    QFETCH(bool, loggedInBefore);
    QFETCH(Answer, answer);
    QFETCH(bool, accepted);

    Window window;
    // A plain-text PIN left by an earlier version, so the test can check that the attempt removes
    // it.
    window.settings.setValue("uPIN", "0000"); // an earlier version's plain-text PIN
    QVERIFY(loggedInBefore ? window.openLoggedIn("alice") : window.open());
    QVERIFY(window.settle());
    // Changed only after settling, so the start-up check used the earlier answer and only the
    // typed attempt meets this one.
    window.server.setAnswer("/checkuser.php", answer);

    window.attemptLogin("bob", "2468");
    QVERIFY(window.isShown("cwinCloudWindow"));
    QCOMPARE(window.child<QLineEdit>("cwinPinCode")->echoMode(), QLineEdit::Password);
    QVERIFY(window.waitForRequest("POST /checkuser.php?userName=bob&pinCode=2468"));
    // On success the wait ends when bob is the logged-in user; otherwise it ends with the failure
    // alert.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return accepted ? window.cloud().loginState().loggedInUser() == "bob"
                            : !window.alerts.alerts.isEmpty();
        },
        NetworkWaitMs));

    // The pair is kept whatever the reply: the name as a preference, the PIN
    // in the store only.
    QCOMPARE(window.settings.value("uName").toString(), "bob");
    QCOMPARE(window.pins.pin, std::optional<QString>("2468"));
    QVERIFY(!window.settings.contains("uPIN"));
    // The raw INI bytes are searched too, to prove the PIN was written nowhere in the preferences.
    const QByteArray preferencesFile = TestFiles::read(window.settings.fileName());
    QVERIFY(preferencesFile.contains("uName=bob"));
    QVERIFY(!preferencesFile.contains("2468"));

    QCOMPARE(window.text("labLoggedInAs"),
             accepted ? QString("Logged in as bob") : QString("Not Logged In"));
    QCOMPARE(window.child("vx_btn_cloudLibrary")->isEnabled(), accepted);
    // The account window closes only on success, leaving it open for another try.
    QCOMPARE(window.isShown("cwinCloudWindow"), !accepted);
    const Alerts refusal{{"Login failed", LoginFailedDetail}};
    // A refusal and a dropped connection end the same way: one "Login failed" alert with the same
    // detail.
    QCOMPARE(window.alerts.alerts, accepted ? Alerts() : refusal);
}

void TestCloudWindows::missingKeychainIsToldOnce()
{
    Window window;
    // The store refuses the PIN; the window has to tell the user and go on with the log-in.
    window.pins.available = false;
    window.settings.setValue("uPIN", "0000");
    window.server.setAnswer("/checkuser.php", Answer::reply(Refused));
    QVERIFY(window.open());
    QVERIFY(window.settle());

    window.attemptLogin("bob", "2468");
    QVERIFY(QTest::qWaitFor([&] { return window.alertTitles().contains("Login failed"); },
                            NetworkWaitMs));
    // The notice about the store comes before the result of the log-in itself.
    QCOMPARE(window.alertTitles(), (QStringList{"PIN not stored", "Login failed"}));

    // The second time the user is not told again, and the log-in itself works.
    window.server.setAnswer("/checkuser.php", Answer::reply(Accepted));
    window.attemptLogin("bob", "2468");
    QTRY_COMPARE_WITH_TIMEOUT(window.text("labLoggedInAs"), "Logged in as bob", NetworkWaitMs);
    // Still the same two alerts: a second attempt adds no second notice and, succeeding, no
    // failure.
    QCOMPARE(window.alertTitles(), (QStringList{"PIN not stored", "Login failed"}));

    // The PIN went nowhere, and the old plain-text one is gone all the same.
    QVERIFY(!window.pins.pin.has_value());
    QCOMPARE(window.settings.value("uName").toString(), "bob");
    QVERIFY(!window.settings.contains("uPIN"));
    const QByteArray preferencesFile = TestFiles::read(window.settings.fileName());
    QVERIFY(!preferencesFile.contains("2468"));
    QVERIFY(!preferencesFile.contains("0000"));
}

void TestCloudWindows::newAccountShowsTheCloudsReply_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("detail");

    // The cloud's body is shown verbatim as the detail, trailing line feed included.
    QTest::newRow("reply") << Answer::reply("User bob created, check your mail\n")
                           << "User bob created, check your mail\n";
    // A dropped connection still gives the same title, with an empty detail.
    QTest::newRow("no reply") << Answer::drop() << "";
}

void TestCloudWindows::newAccountShowsTheCloudsReply()
{
    QFETCH(Answer, answer);
    QFETCH(QString, detail);

    Window window;
    QVERIFY(window.openLoggedIn("alice"));
    window.server.setAnswer("/checkuserexists.php", answer);

    window.click("vxLoginToCloudAccount");
    window.type("cwinUserNameNew", "bob");
    window.type("cwinEmailAddrNew", "bob@example.com");
    window.click("cwinNewUserCreate");
    // The e-mail address is percent-encoded, so "@" becomes %40.
    QVERIFY(window.waitForRequest(
        "POST /checkuserexists.php?userName=bob&emailAddr=bob%40example.com"));
    QVERIFY(window.waitForAlert());

    QCOMPARE(window.alerts.alerts, (Alerts{{"Create New User Response", detail}}));
    // Asking for an account logs nobody in or out and stores nothing.
    QCOMPARE(window.text("labLoggedInAs"), "Logged in as alice");
    QCOMPARE(window.settings.value("uName").toString(), "alice");
    QCOMPARE(window.pins.pin, std::optional<QString>("1234"));
}

void TestCloudWindows::uploadSendsTheFileAsSaved_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("user");

    QTest::newRow("logged in") << true << QByteArray("alice");
    // With nobody logged in, the upload is sent in the name NOONEHERE.
    QTest::newRow("nobody logged in") << false << QByteArray("NOONEHERE");
}

void TestCloudWindows::uploadSendsTheFileAsSaved()
{
    QFETCH(bool, loggedIn);
    QFETCH(QByteArray, user);

    Window window;
    QVERIFY(loggedIn ? window.openLoggedIn("alice") : window.open());
    QVERIFY(window.settle());
    window.pick("Synth One");
    const QByteArray saved = TestFiles::read(window.synthFile);
    QVERIFY(!saved.isEmpty());
    // An edit not saved yet is not what others get.
    window.session().selectParameterRow(3);
    window.click("vxRotBtn1_Pressed");
    QVERIFY(window.view->isWindowModified());

    if (loggedIn) {
        window.click("vxCommunityLibrary");
    } else {
        // Without a log-in the button is greyed out; the window itself still
        // uploads in nobody's name.
        window.child("cwinUploadWindow")->show();
    }
    QVERIFY(window.isShown("cwinUploadWindow"));
    window.type("cwinUploadComments", "Warm pads & a slow attack");
    window.server.setAnswer("/vx_upload.php", Answer::reply("File received, thank you"));
    window.click("vxCommunityUploadBtn");

    // The comments are percent-encoded, "&" as %26 and spaces as %20, and "Synth One" becomes
    // Synth%20One.
    const auto upload = window.waitForRequest("POST /vx_upload.php?user=" + user +
                                              "&plugin=Synth%20One"
                                              "&comments=Warm%20pads%20%26%20a%20slow%20attack");
    // On failure the message lists every request that was sent.
    QVERIFY2(upload, window.sent().join('\n').constData());
    // The body carries the file as saved on disk, so the unsaved edit does not reach the cloud.
    QCOMPARE(upload->body, expectedForm(saved));
    QVERIFY(window.waitForAlert());
    QCOMPARE(window.alerts.alerts, (Alerts{{"Upload notification", "File received, thank you"}}));
    // The upload window closes once the reply is shown.
    QVERIFY(!window.isShown("cwinUploadWindow"));
    // The upload leaves the file and the edit alone.
    QCOMPARE(TestFiles::read(window.synthFile), saved);
    QVERIFY(window.view->isWindowModified());
}

void TestCloudWindows::listingFillsTheLibraryWindow_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("patchIDs");
    QTest::addColumn<QString>("comments"); // of the entry selected

    // A non-array, an empty array or an empty body all give an empty table with no comments.
    QTest::newRow("empty array") << QByteArray("[]") << QStringList() << "";
    QTest::newRow("object") << QByteArray("{}") << QStringList() << "";
    QTest::newRow("nothing") << QByteArray() << QStringList() << "";
    // Elements that are not objects are skipped: only patch 12 is listed and its comments are
    // shown.
    QTest::newRow("an object and a string")
        << "[" + entryJson("12", "Warm pads") + ",\"stray\"]" << QStringList{"12"} << "Warm pads";
}

void TestCloudWindows::listingFillsTheLibraryWindow()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, patchIDs);
    QFETCH(QString, comments);

    Window window;
    QVERIFY(window.openLoggedIn());
    window.pick("Synth One");
    // An earlier listing, closed again: nothing of it may linger.
    QVERIFY(window.listLibrary("[" + entryJson("7", "Earlier comments") + "]"));
    window.child("cwinDownloadWindow")->close();

    QVERIFY(window.listLibrary(reply));
    // The listing asks for the picked plug-in, with its name percent-encoded.
    QVERIFY(window.waitForRequest("POST /vx_listplists.php?plugin=Synth%20One"));
    auto *table = window.child<QTableView>("cwinPlistAvailable");
    // The table must show the model named arrayController_downloadList and not some other model.
    QCOMPARE(table->model(), window.child<QAbstractItemModel>("arrayController_downloadList"));
    QStringList shownIDs;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        shownIDs << table->model()->index(row, LibraryListModel::PatchColumn).data().toString();
    QCOMPARE(shownIDs, patchIDs);
    auto *shownComments = window.child<QPlainTextEdit>("cwinUploadedComments");
    QVERIFY(shownComments->isReadOnly());
    QCOMPARE(shownComments->toPlainText(), comments);

    if (!patchIDs.isEmpty()) {
        // When entries arrive, the first row is selected, which is why its comments are shown.
        QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 0);
        return;
    }
    const QList<QByteArray> sentBefore = window.sent();
    // With nothing listed, loading only warns: no request goes out and the actions stay idle.
    window.click("vxCommunityLoadSelectedDownload");
    QCOMPARE(window.alerts.alerts,
             (Alerts{{"No plist selected", "Please select an item from the list before "
                                           "attempting to load into the current view"}}));
    QVERIFY(!window.cloud().isBusy());
    QCOMPARE(window.sent(), sentBefore);
}

void TestCloudWindows::selectingAnEntryShowsItsComments()
{
    Window window;
    QVERIFY(window.openLoggedIn());
    window.pick("Synth One");
    QVERIFY(window.listLibrary("[" + entryJson("1", "First upload") + "," +
                               entryJson("2", "Second upload") + "]"));
    auto *comments = window.child<QPlainTextEdit>("cwinUploadedComments");
    // The first entry is selected after listing, so its comments show straight away.
    QCOMPARE(comments->toPlainText(), "First upload");

    // Each row clicked replaces the comments with that entry's own, in either direction.
    window.clickRow("cwinPlistAvailable", 1);
    QCOMPARE(comments->toPlainText(), "Second upload");
    window.clickRow("cwinPlistAvailable", 0);
    QCOMPARE(comments->toPlainText(), "First upload");
}

void TestCloudWindows::returnKeyRunsTheWindowsButton_data()
{
    QTest::addColumn<QString>("window");  // shown by this button
    QTest::addColumn<QString>("field");   // Return pressed here
    QTest::addColumn<QByteArray>("sent"); // the request it starts

    // "bob" is typed into every field, PIN included, hence pinCode=bob.
    QTest::newRow("PIN") << "vxLoginToCloudAccount"
                         << "cwinPinCode"
                         << QByteArray("POST /checkuser.php?userName=bob&pinCode=bob");
    QTest::newRow("e-mail address")
        << "vxLoginToCloudAccount"
        << "cwinEmailAddrNew" << QByteArray("POST /checkuserexists.php?userName=bob&emailAddr=bob");
    QTest::newRow("comments") << "vxCommunityLibrary"
                              << "cwinUploadComments"
                              << QByteArray("POST /vx_upload.php?user=alice&plugin=Synth%20One"
                                            "&comments=bob");
}

void TestCloudWindows::returnKeyRunsTheWindowsButton()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QByteArray, sent);

    Window view;
    QVERIFY(view.openLoggedIn());
    view.pick("Synth One");
    view.click(window);
    // Every field gets the same text, whichever window the button opened, so each request's
    // parameters are known in advance.
    for (const char *name : {"cwinUserName", "cwinPinCode", "cwinUserNameNew", "cwinEmailAddrNew",
                             "cwinUploadComments"})
        view.type(QLatin1String(name), "bob");
    // Clearing drops the start-up check and the listing from the record, so only what Return
    // starts can match.
    view.server.clearRequests();
    // The key goes to the field itself; the test expects it to run that window's button.
    QTest::keyClick(view.child<QLineEdit>(field), Qt::Key_Return);
    QVERIFY(view.waitForRequest(sent).has_value());
    // Settling lets the started call finish before the window is destroyed.
    QVERIFY(view.settle());
}

void TestCloudWindows::loadedDownloadIsAnUndoableEdit_data()
{
    QTest::addColumn<QByteArray>("patchID"); // as the listing sends it
    QTest::addColumn<QByteArray>("sentID");  // as the registration sends it

    // A numeric patchID is sent back as written.
    QTest::newRow("number") << QByteArray("42") << QByteArray("42");
    // A string patchID is sent without its quotes and percent-encoded, so "A 7" becomes A%207.
    QTest::newRow("string") << QByteArray("\"A 7\"") << QByteArray("A%207");
}

void TestCloudWindows::loadedDownloadIsAnUndoableEdit()
{
    QFETCH(QByteArray, patchID);
    QFETCH(QByteArray, sentID);

    Window window;
    QVERIFY(window.openLoggedIn());
    window.pick("Synth One");
    // The baseline that undo has to restore: file bytes, slot list and the parameter names
    // offered.
    const QByteArray pluginFile = TestFiles::read(window.synthFile);
    const QVector<ParameterEntry> pluginMapping = window.slotList();
    const QStringList parametersBefore = window.parameterNames();
    QVERIFY(!parametersBefore.contains("Shimmer"));
    // Somewhere else than where the download will show itself.
    window.view->findChild<QAction *>("pageNext")->trigger();
    window.session().selectParameterRow(5);
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 1");

    window.offerSharedFile(Answer::reply(sharedMapping()));
    QVERIFY(window.listLibrary("[" + entryJson(patchID, "Shimmer up front") + "]"));
    // Clearing the record leaves sent() holding only the two requests of the load.
    window.server.clearRequests();
    window.click("vxCommunityLoadSelectedDownload");
    QVERIFY(window.waitForAlert());

    // The cloud hears of the download before the file is fetched.
    QCOMPARE(window.sent(), (QList<QByteArray>{"POST /vx_downloadreg.php?patchID=" + sentID,
                                               "GET " + SharedFilePath}));
    QCOMPARE(window.alerts.alerts, (Alerts{{"OK Done", LoadedDetail}}));
    // The fetched bytes land beside the plug-in's file with a ".downloaded" suffix, and the
    // plug-in's own file is left as it was.
    QCOMPARE(TestFiles::read(window.synthFile + ".downloaded"), sharedMapping());
    QCOMPARE(TestFiles::read(window.synthFile), pluginFile);

    // The download is on show from page 1, its parameters to assign from.
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Home Page");
    QCOMPARE(window.fullText("vxControl1"), "Shimmer");
    QCOMPARE(window.fullText("vxControl2"), "Param 3");
    QCOMPARE(window.fullText("vxControl3"), "Master Volume");
    QVERIFY(window.parameterNames().contains("Shimmer"));
    QCOMPARE(window.session().selectedParameterRow(), std::optional<int>(0));
    QVERIFY(window.view->isWindowModified());

    // It is an edit like any other: undo brings the plug-in's own mapping
    // back, on the page that was on show.
    const QStringList pluginParameters = parametersBefore;
    window.view->findChild<QAction *>("editUndo")->trigger();
    // Undo restores the slot list exactly, returns to the page that was showing and clears the
    // modified mark.
    QCOMPARE(window.slotList(), pluginMapping);
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 1");
    QVERIFY(!window.view->isWindowModified());
    // The parameters offered go back with the mapping; redo brings the download's again.
    QCOMPARE(window.parameterNames(), pluginParameters);
    // Redo brings back the download's parameters and its first control.
    window.view->findChild<QAction *>("editRedo")->trigger();
    QVERIFY(window.parameterNames().contains("Shimmer"));
    QCOMPARE(window.fullText("vxControl1"), "Shimmer");
    QVERIFY(window.view->isWindowModified());
}

void TestCloudWindows::failedDownloadChangesNothing_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reason");

    // Each row gives a failure kind and a substring the alert detail must contain.
    QTest::newRow("not found") << Answer::reply("no such file", 404) << "404 Not Found";
    QTest::newRow("dropped connection") << Answer::drop() << "Connection closed";
    QTest::newRow("stalled") << Answer::stall() << "time-out";
    QTest::newRow("not a property list")
        << Answer::reply("<html><body>Oops</body></html>") << "not a property list";
}

void TestCloudWindows::failedDownloadChangesNothing()
{
    QFETCH(Answer, answer);
    QFETCH(QString, reason);

    Window window;
    QVERIFY(window.openLoggedIn());
    // With a 300 ms transfer timeout, the stalled answer fails quickly instead of holding up the
    // test.
    window.cloud().client().setTransferTimeout(ShortTimeoutMs);
    window.pick("Synth One");
    const QByteArray pluginFile = TestFiles::read(window.synthFile);
    const QVector<ParameterEntry> pluginMapping = window.slotList();
    // A ".downloaded" file already on disk; a failed download must leave its bytes exactly as they
    // were.
    const QByteArray earlier = TestFiles::orderPlist({"9 Earlier Download"});
    QVERIFY(TestFiles::write(window.synthFile + ".downloaded", earlier));

    window.offerSharedFile(answer);
    QVERIFY(window.listLibrary("[" + entryJson("42", "Broken") + "]"));
    window.click("vxCommunityLoadSelectedDownload");
    QVERIFY(window.waitForAlert());

    QCOMPARE(window.alertTitles(), QStringList{"Download failed"});
    const QString detail = window.alerts.alerts.first().second;
    QVERIFY2(detail.contains(reason), qPrintable(detail));
    // The detail must name the whole address of the file, the base URL followed by the location.
    const QString url = window.server.baseUrl() + QString::fromLatin1(SharedFileLocation);
    QVERIFY2(detail.contains(url), qPrintable(detail));
    // After the failure the mapping, the modified mark, the earlier download and the plug-in's
    // file are all unchanged.
    QCOMPARE(window.slotList(), pluginMapping);
    QVERIFY(!window.view->isWindowModified());
    QCOMPARE(TestFiles::read(window.synthFile + ".downloaded"), earlier);
    QCOMPARE(TestFiles::read(window.synthFile), pluginFile);
}

void TestCloudWindows::downloadForAnotherPluginIsNotLoaded()
{
    Window window;
    QVERIFY(window.openLoggedIn());
    window.pick("Synth One");
    window.offerSharedFile(Answer::reply(sharedMapping()));
    QVERIFY(window.listLibrary("[" + entryJson("42", "Shimmer up front") + "]"));

    // The user picks the delay while the file is on its way: the server has
    // answered, the editor has not read the answer yet.
    QVector<ParameterEntry> delayMapping;
    const QMetaObject::Connection picking =
        QObject::connect(&window.server, &FakeCloudServer::requestReceived, [&] {
            if (window.server.requests().last().path() != SharedFilePath)
                return;
            // The switch to the other plug-in happens inside the request handler, before the
            // editor reads the reply; the mapping it shows is kept for the checks below.
            window.pick("Acme Delay");
            delayMapping = window.slotList();
        });
    window.click("vxCommunityLoadSelectedDownload");
    QVERIFY(window.waitForAlert());
    // Disconnecting keeps later requests from picking the plug-in again.
    QObject::disconnect(picking);

    // The file arrives but is not loaded: one alert, Acme Delay's mapping untouched and shown,
    // nothing modified.
    QCOMPARE(window.alertTitles(), QStringList{"Download not loaded"});
    QCOMPARE(window.session().loadedPlugin()->plugin, "Acme Delay");
    QVERIFY(!delayMapping.isEmpty());
    QCOMPARE(window.slotList(), delayMapping);
    QCOMPARE(window.fullText("vxControl3"), "Mix");
    QVERIFY(!window.view->isWindowModified());
}

void TestCloudWindows::cancelEndsTheWaitAsNoReply_data()
{
    QTest::addColumn<bool>("byEscape"); // else the Cancel button

    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestCloudWindows::cancelEndsTheWaitAsNoReply()
{
    QFETCH(bool, byEscape);

    Window window;
    // The check-user answer never comes, so a log-in attempt stays waiting until it is cancelled.
    window.server.setAnswer("/checkuser.php", Answer::stall());
    QVERIFY(window.open());
    // Created after open(), so only the log-in attempt and the cancelling are sampled.
    LoopProbe probe;

    window.attemptLogin("bob", "2468");
    // The press has returned while the cloud is silent: the indicator holds
    // every other window without a loop of its own.
    QDialog *indicator = window.busyIndicator();
    QVERIFY(indicator->isVisible());
    // The indicator blocks every other window by modality alone, while control returns to the
    // test.
    QCOMPARE(indicator->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), indicator);
    QVERIFY(window.waitForRequest("POST /checkuser.php?userName=bob&pinCode=2468"));
    QVERIFY(indicator->isVisible());

    if (byEscape) {
        // Escape and the Cancel button are expected to end the wait the same way.
        QTest::keyClick(indicator, Qt::Key_Escape);
    } else {
        QAbstractButton *cancel =
            indicator->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    // A cancelled wait is reported like a call that got no reply: the same "Login failed" alert.
    QVERIFY(window.waitForAlert());

    QCOMPARE(window.alerts.alerts, (Alerts{{"Login failed", LoginFailedDetail}}));
    QVERIFY(!indicator->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(window.text("labLoggedInAs"), "Not Logged In");
    // Zero means no event loop was run in exec at any point while waiting or cancelling.
    QCOMPARE(probe.deepest, 0);
}

void TestCloudWindows::pickingAPluginClosesTheCloudWindows()
{
    Window window;
    QVERIFY(window.openLoggedIn());
    window.pick("Synth One");
    // All three cloud windows are opened before switching plug-ins.
    window.click("vxLoginToCloudAccount");
    window.click("vxCommunityLibrary");
    QVERIFY(window.listLibrary("[]"));
    for (const char *name : {"cwinCloudWindow", "cwinUploadWindow", "cwinDownloadWindow"})
        QVERIFY2(window.isShown(name), name);

    // Picking another plug-in must close every cloud window, since each was opened for the plug-in
    // picked before.
    window.pick("Acme Delay");
    QCOMPARE(window.session().loadedPlugin()->plugin, "Acme Delay");
    for (const char *name : {"cwinCloudWindow", "cwinUploadWindow", "cwinDownloadWindow"})
        QVERIFY2(!window.isShown(name), name);
}

// QTEST_MAIN with widgets included creates a QApplication, which the window and its dialogs need.
QTEST_MAIN(TestCloudWindows)
#include "tst_cloudwindows.moc"
