#include "cloud/CloudCall.h"
#include "cloud/CloudClient.h"
#include "cloud/LibraryListModel.h"
#include "cloud/LoginState.h"
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "support/CloudFixture.h"
#include "support/CloudServerProcess.h"
#include "support/SessionFixture.h"
#include "support/TestFiles.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// The editor's cloud actions against the community server itself: the
// corvessa-cloud program in a process of its own, with an SQLite file, over
// real HTTP on 127.0.0.1.

using Alert = QPair<QString, QString>;

namespace {
constexpr int WaitMs = 60000;
const QString Name = "Ada Lovelace";
const QString Email = "ada@example.org";
const QString Plugin = "Synth"; // SessionFixture's plug-in
const QStringList Unique{"1 Master Volume", "2 Param 2", "3 Param 3", "41 Shimmer"};
const QStringList SharedOrder{"41 Shimmer", "3 Param 3", "1 Master Volume"};
const QStringList OwnOrder{"1 Master Volume", "2 Param 2"};

QString pinIn(const QString &text)
{
    static const QRegularExpression pin("(?<![0-9])([0-9]{6})(?![0-9])");
    return pin.match(text).captured(1);
}

QStringList orderOfSlots(const QVector<ParameterEntry> &slotList, qsizetype count)
{
    QStringList order;
    for (qsizetype i = 0; i < count && i < slotList.size(); ++i)
        order << slotList[i].paramNum + " " + slotList[i].parameter;
    return order;
}

// The editing session over one plug-in, "Synth", with the cloud actions of
// the window, talking to a corvessa-cloud started for the test.
struct Editor
{
    QTemporaryDir data;
    CloudServerProcess server;
    SessionFixture fixture;
    std::unique_ptr<CloudFixture> parts;
    std::unique_ptr<CloudActions> cloud;
    // As the window's busy indicator sees it: on from the request's start
    // until the rest of the action has run.
    bool busy = false;

    bool start()
    {
        if (!server.start(CloudServerProcess::arguments(data.filePath("community.sqlite"))))
            return false;
        parts = std::make_unique<CloudFixture>(server.baseUrl());
        cloud = std::make_unique<CloudActions>(parts->client, parts->credentials, fixture.session,
                                               fixture.alerts);
        QObject::connect(cloud.get(), &CloudActions::busyChanged,
                         [this](bool nowBusy) { busy = nowBusy; });
        return true;
    }
    const QVector<Alert> &alerts() const { return fixture.alerts.alerts; }

    // Runs an action and waits for the alert it ends with.
    std::optional<Alert> alertAfter(const std::function<void()> &action)
    {
        const qsizetype before = alerts().size();
        action();
        if (!QTest::qWaitFor([&] { return !busy && alerts().size() > before; }, WaitMs))
            return std::nullopt;
        return alerts().last();
    }
    // Creates the account through the window's request; the PIN its reply holds.
    QString createAccount()
    {
        const std::optional<Alert> reply =
            alertAfter([this] { cloud->requestNewAccount(Name, Email); });
        return reply && reply->first == "Create New User Response" ? pinIn(reply->second)
                                                                   : QString();
    }
    bool logIn(const QString &pin)
    {
        cloud->attemptLogin(Name, pin);
        return QTest::qWaitFor([this] { return cloud->loginState().isLoggedIn(); }, WaitMs);
    }
    // Lists the library; false also when the actions said they were idle
    // while the rest of the listing had still to run (another action could
    // have started in that moment).
    bool listLibrary()
    {
        cloud->listLibrary();
        auto idleTooEarly = std::make_shared<bool>(false);
        for (CloudCall *call : parts->client.findChildren<CloudCall *>()) {
            QObject::connect(call, &QObject::destroyed, cloud.get(), [this, idleTooEarly] {
                *idleTooEarly = *idleTooEarly || (busy && !cloud->isBusy());
            });
        }
        return QTest::qWaitFor([this] { return !busy; }, WaitMs) && !*idleTooEarly;
    }
};
} // namespace

class TestCloudEnd2End : public QObject
{
    Q_OBJECT
private slots:
    void accountShareListLoad();
    void sharingNeedsTheLogIn();
};

void TestCloudEnd2End::accountShareListLoad()
{
    Editor editor;
    QVERIFY2(editor.start(), qPrintable(editor.server.failure()));
    QVERIFY(editor.fixture.load(1, SharedOrder, Unique));
    const QByteArray sharedBytes = TestFiles::read(editor.fixture.path);

    // A new account: its PIN comes back in the reply the window shows.
    const QString pin = editor.createAccount();
    QVERIFY2(!pin.isEmpty(), qPrintable(editor.alerts().value(0).second));

    // A wrong PIN is turned down; the right one logs in, and the server's
    // reply to it is exactly the one the editor accepts.
    const QString wrongPin =
        QStringLiteral("%1").arg((pin.toInt() + 1) % 1000000, 6, 10, QChar(u'0'));
    const std::optional<Alert> refused =
        editor.alertAfter([&] { editor.cloud->attemptLogin(Name, wrongPin); });
    QVERIFY(refused);
    QCOMPARE(refused->first, "Login failed");
    QVERIFY(!editor.cloud->loginState().isLoggedIn());
    const qsizetype alertsBefore = editor.alerts().size();
    QVERIFY(editor.logIn(pin));
    QCOMPARE(editor.cloud->loginState().loggedInUser(), Name);
    QCOMPARE(editor.parts->pins.pin, std::optional<QString>(pin));
    QPointer<CloudCall> check = editor.parts->client.checkUser(Name, pin);
    QSignalSpy checked(check.data(), &CloudCall::finished);
    QVERIFY(checked.wait(WaitMs));
    QCOMPARE(checked.first().first().toString(), "\nOK\n");

    // Share the plug-in's file, with comments that need escaping on the way.
    const QString comments = "Shimmer up front & 100% of it; ask \"Ada\"";
    const std::optional<Alert> shared =
        editor.alertAfter([&] { editor.cloud->uploadMapping(comments); });
    QVERIFY(shared);
    QCOMPARE(shared->first, "Upload notification");
    const QRegularExpressionMatch patch =
        QRegularExpression("shared as patch ([0-9]+)").match(shared->second);
    QVERIFY2(patch.hasMatch(), qPrintable(shared->second));
    QCOMPARE(editor.alerts().size(), alertsBefore + 1);

    // Meanwhile the plug-in's own file changes, so the load has something to replace.
    QVERIFY(editor.fixture.load(1, OwnOrder, Unique));
    const QByteArray ownBytes = TestFiles::read(editor.fixture.path);
    QCOMPARE(orderOfSlots(editor.fixture.session.document().slotList(), 2), OwnOrder);

    // The library lists the mapping with its comments, selected.
    QSignalSpy commentsShown(editor.cloud.get(), &CloudActions::commentsChanged);
    QVERIFY(editor.listLibrary());
    const QVector<LibraryEntry> entries = editor.cloud->library().entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].patchID, patch.captured(1));
    QCOMPARE(entries[0].userComments, comments);
    QCOMPARE(entries[0].object.value("userName").toString(), Name);
    QCOMPARE(entries[0].object.value("downloads").toInt(-1), 0);
    QCOMPARE(editor.cloud->selectedComments(), comments);
    QVERIFY(!commentsShown.isEmpty());
    QCOMPARE(commentsShown.last().first().toString(), comments);

    // Loading it registers the download, fetches the file beside the
    // plug-in's own and shows it as an edit.
    const std::optional<Alert> loaded =
        editor.alertAfter([&] { editor.cloud->loadSelectedEntry(); });
    QVERIFY(loaded);
    QCOMPARE(loaded->first, "OK Done");
    QVERIFY(!editor.cloud->isDownloading());
    const QString downloaded =
        editor.fixture.path + "." + QString::fromLatin1(PlistFiles::DownloadedSuffix);
    QCOMPARE(TestFiles::read(downloaded), sharedBytes);
    const ParameterOrderFile::ReadResult file = ParameterOrderFile::read(downloaded);
    QVERIFY2(file.ok(), qPrintable(file.error));
    QCOMPARE(ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder),
             std::optional<QStringList>(SharedOrder));
    QCOMPARE(orderOfSlots(editor.fixture.session.document().slotList(), SharedOrder.size()),
             SharedOrder);
    QVERIFY(editor.fixture.session.hasUnsavedEdits());
    QCOMPARE(TestFiles::read(editor.fixture.path), ownBytes); // saved only when the user saves

    QVERIFY(editor.listLibrary());
    QCOMPARE(editor.cloud->library().entries().size(), 1);
    QCOMPARE(editor.cloud->library().entries()[0].object.value("downloads").toInt(-1), 1);
}

void TestCloudEnd2End::sharingNeedsTheLogIn()
{
    Editor editor;
    QVERIFY2(editor.start(), qPrintable(editor.server.failure()));
    QVERIFY(editor.fixture.load(1, SharedOrder, Unique));

    // Nobody logged in: the server asks for a log-in.
    const std::optional<Alert> anonymous =
        editor.alertAfter([&] { editor.cloud->uploadMapping("first!"); });
    QVERIFY(anonymous);
    QCOMPARE(anonymous->first, "Upload notification");
    QVERIFY2(anonymous->second.contains("log in to share"), qPrintable(anonymous->second));

    // Another client naming the logged-in user, without the session the
    // log-in started, is turned down as well.
    const QString pin = editor.createAccount();
    QVERIFY(!pin.isEmpty());
    QVERIFY(editor.logIn(pin));
    CloudClient stranger(editor.server.baseUrl());
    QPointer<CloudCall> call = stranger.upload(Name, Plugin, "not mine", editor.fixture.path);
    QSignalSpy answered(call.data(), &CloudCall::finished);
    QVERIFY(answered.wait(WaitMs));
    const QString strangerReply = answered.first().first().toString();
    QVERIFY2(strangerReply.contains("log in"), qPrintable(strangerReply));
    QVERIFY2(!strangerReply.contains("shared"), qPrintable(strangerReply));

    QVERIFY(editor.listLibrary());
    QVERIFY(editor.cloud->library().entries().isEmpty());
}

QTEST_GUILESS_MAIN(TestCloudEnd2End)
#include "tst_cloudend2end.moc"
