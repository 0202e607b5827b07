#include "cloud/CloudRequests.h"
#include "cloud/KeychainCredentialStore.h"
#include "cloud/LoginState.h"
#include "cloud/StoredCredentials.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// The credential tests meet a real keychain. scripts/run-tests says which
// one through MAPPER_KEYRING:
//   available  a private session bus with an unlocked gnome-keyring;
//   none       no session bus at all (it points at a socket nobody listens on).
// Each case runs in the world it needs and is skipped in the others, so a
// plain `ctest` passes without the harness. One more world, "silent" (a bus
// that takes the connection and never answers), is made by the test itself in
// a child process.
namespace {
enum class World { Unknown, KeyringAvailable, NoKeychain, SilentKeychain };

World world()
{
    const QByteArray name = qgetenv("MAPPER_KEYRING");
    if (name == "available")
        return World::KeyringAvailable;
    if (name == "none")
        return World::NoKeychain;
    if (name == "silent")
        return World::SilentKeychain;
    return World::Unknown;
}

bool hasKeychainWorld()
{
    return world() == World::KeyringAvailable || world() == World::NoKeychain;
}

const char NeedsKeyring[] = "needs the unlocked keyring scripts/run-tests starts "
                            "(MAPPER_KEYRING=available)";
const char NeedsNoKeychain[] = "needs the run without a session bus that scripts/run-tests makes "
                               "(MAPPER_KEYRING=none)";
const char NeedsEitherWorld[] = "needs a keychain world from scripts/run-tests "
                                "(MAPPER_KEYRING=available or none)";

// Far beyond any answer timeout used here: waiting this long means no answer.
constexpr int AnswerWaitMs = 30'000;
// The guard against a keychain that never answers, shortened for the tests.
constexpr int ShortAnswerTimeoutMs = 300;

// One answer of an asynchronous call. The callback may outlive a test that
// gave up waiting, so the answer lives in shared storage.
template <typename T> class Answer
{
public:
    std::function<void(T)> callback() const
    {
        return [value = m_value](T answer) { value->emplace(std::move(answer)); };
    }
    bool arrived() const { return m_value->has_value(); }
    bool wait() const
    {
        return QTest::qWaitFor([this] { return arrived(); }, AnswerWaitMs);
    }
    T value() const { return m_value->value_or(T()); }

private:
    std::shared_ptr<std::optional<T>> m_value = std::make_shared<std::optional<T>>();
};

// A PIN as the keychain answered it, "<no PIN>" for none.
const QString NoPin = "<no PIN>";

QString shown(const std::optional<QString> &pin)
{
    return pin.value_or(NoPin);
}

std::optional<QString> readPin(KeychainCredentialStore &store)
{
    Answer<std::optional<QString>> answer;
    store.readPin(answer.callback());
    if (!answer.wait())
        return QString("<no answer>");
    return answer.value();
}

bool writePin(KeychainCredentialStore &store, const QString &pin)
{
    Answer<bool> answer;
    store.writePin(pin, answer.callback());
    return answer.wait() && answer.value();
}

// The user name and PIN load() answers, or nothing when it did not answer.
std::optional<QStringList> loadFrom(StoredCredentials &credentials)
{
    Answer<QStringList> answer;
    const auto callback = answer.callback();
    credentials.load([callback](const QString &userName, const QString &pin) {
        callback({userName, pin});
    });
    if (!answer.wait())
        return std::nullopt;
    return answer.value();
}

// Whether store() took the PIN, or nothing when it did not answer.
std::optional<bool> storeInto(StoredCredentials &credentials, const QString &userName,
                              const QString &pin)
{
    Answer<bool> answer;
    credentials.store(userName, pin, answer.callback());
    if (!answer.wait())
        return std::nullopt;
    return answer.value();
}

// Every file below `folder` whose bytes hold `secret` as it would be written
// in the clear (UTF-8) or lightly disguised (Base64).
QStringList filesHolding(const QString &folder, const QString &secret)
{
    const QByteArray plain = secret.toUtf8();
    QStringList holders;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray bytes = TestFiles::read(path);
        if (bytes.contains(plain) || bytes.contains(plain.toBase64()))
            holders << path;
    }
    return holders;
}
} // namespace

class TestCredentials : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginState_data();
    void loginState();
    void answersComeFromTheEventLoop_data();
    void answersComeFromTheEventLoop();
    void load_data();
    void load();
    void storeKeepsThePinInTheKeyring_data();
    void storeKeepsThePinInTheKeyring();
    void storeWithoutKeychainKeepsNothingInTheClear_data();
    void storeWithoutKeychainKeepsNothingInTheClear();
    void keychainThatNeverAnswers();

private:
    QString settingsPath() const { return m_home.filePath("preferences.ini"); }
    // A test-only keychain entry, one per test process, removed after each case.
    std::unique_ptr<KeychainCredentialStore> makeStore() const;
    void writeSettings(const QVariant &userName, const QVariant &legacyPin) const;
    void silentKeychainChecks();

    QTemporaryDir m_home;
    QString m_serviceName;
};

void TestCredentials::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Whatever this process might write without being asked (QtKeychain's
    // plain-text fallback goes to the default preferences) lands here, where
    // the tests look for stray PINs, and never in the user's own folders.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(".config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(".local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath(".cache")));
    m_serviceName = QString("Corvessa Mapper test %1").arg(QCoreApplication::applicationPid());
}

void TestCredentials::init()
{
    QFile::remove(settingsPath());
}

void TestCredentials::cleanup()
{
    if (world() != World::KeyringAvailable)
        return;
    auto store = makeStore();
    Answer<bool> removed;
    store->removePin(removed.callback());
    QVERIFY(removed.wait());
    QCOMPARE(shown(readPin(*store)), NoPin);
}

std::unique_ptr<KeychainCredentialStore> TestCredentials::makeStore() const
{
    auto store = std::make_unique<KeychainCredentialStore>(m_serviceName);
    store->setAnswerTimeout(ShortAnswerTimeoutMs * 10);
    return store;
}

void TestCredentials::writeSettings(const QVariant &userName, const QVariant &legacyPin) const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    if (userName.isValid())
        settings.setValue("uName", userName);
    if (legacyPin.isValid())
        settings.setValue("uPIN", legacyPin);
}

void TestCredentials::loginState_data()
{
    QTest::addColumn<QStringList>("steps"); // "in:<name>" or "out"
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("lastStepChanged");

    const QString nobody = CloudRequests::NobodyLoggedIn;
    QTest::newRow("at start") << QStringList{} << nobody << false << false;
    QTest::newRow("logged in") << QStringList{"in:alice"} << "alice" << true << true;
    QTest::newRow("another user") << QStringList{"in:alice", "in:Ärger ✓"} << "Ärger ✓" << true
                                  << true;
    QTest::newRow("same user again")
        << QStringList{"in:alice", "in:alice"} << "alice" << true << false;
    QTest::newRow("logged out") << QStringList{"in:alice", "out"} << nobody << false << true;
    QTest::newRow("logged out twice")
        << QStringList{"in:alice", "out", "out"} << nobody << false << false;
    QTest::newRow("logged out at start") << QStringList{"out"} << nobody << false << false;
    QTest::newRow("empty name") << QStringList{"in:alice", "in:"} << nobody << false << true;
    QTest::newRow("in again after out")
        << QStringList{"in:alice", "out", "in:alice"} << "alice" << true << true;
}

void TestCredentials::loginState()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, user);
    QFETCH(bool, loggedIn);
    QFETCH(bool, lastStepChanged);

    LoginState state;
    std::unique_ptr<QSignalSpy> changed;
    for (const QString &step : std::as_const(steps)) {
        changed = std::make_unique<QSignalSpy>(&state, &LoginState::changed);
        if (step == "out")
            state.setLoggedOut();
        else
            state.setLoggedIn(step.mid(3));
    }
    QCOMPARE(state.loggedInUser(), user);
    QCOMPARE(state.isLoggedIn(), loggedIn);
    QCOMPARE(changed && !changed->isEmpty(), lastStepChanged);
}

void TestCredentials::answersComeFromTheEventLoop_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("remove") << "remove";
}

void TestCredentials::answersComeFromTheEventLoop()
{
    if (!hasKeychainWorld())
        QSKIP(NeedsEitherWorld);
    QFETCH(QString, call);

    // Callers run the rest of their work as the answer's continuation; an
    // answer inside the call would run it before the caller is ready.
    auto store = makeStore();
    Answer<bool> answer;
    const auto callback = answer.callback();
    if (call == "read")
        store->readPin([callback](const std::optional<QString> &) { callback(true); });
    else if (call == "write")
        store->writePin("8642", callback);
    else
        store->removePin(callback);
    QVERIFY(!answer.arrived());
    QVERIFY(answer.wait());
}

void TestCredentials::load_data()
{
    QTest::addColumn<QVariant>("keyringPin"); // invalid: the keyring holds none
    QTest::addColumn<QVariant>("legacyPin");  // invalid: no uPIN
    QTest::addColumn<QVariant>("userName");   // invalid: no uName
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPin");

    const QVariant none;
    QTest::newRow("the keyring's PIN before the legacy one")
        << QVariant("481516") << QVariant("730193") << QVariant("alice") << "alice"
        << "481516";
    QTest::newRow("the keyring's PIN, no user name") << QVariant("481516") << none << none << ""
                                                     << "481516";
    QTest::newRow("a PIN beyond ASCII")
        << QVariant("pïn ✓ 42") << none << QVariant("Ärger") << "Ärger"
        << "pïn ✓ 42";
    QTest::newRow("the legacy PIN while the keychain holds none")
        << none << QVariant("730193") << QVariant("bob") << "bob"
        << "730193";
    QTest::newRow("nothing stored") << none << none << none << ""
                                    << "";
    QTest::newRow("a user name only") << none << none << QVariant("carol") << "carol"
                                      << "";
}

void TestCredentials::load()
{
    QFETCH(QVariant, keyringPin);
    QFETCH(QVariant, legacyPin);
    QFETCH(QVariant, userName);
    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPin);

    if (keyringPin.isValid() && world() != World::KeyringAvailable)
        QSKIP(NeedsKeyring);
    if (!hasKeychainWorld())
        QSKIP(NeedsEitherWorld);

    auto keychain = makeStore();
    if (keyringPin.isValid())
        QVERIFY(writePin(*keychain, keyringPin.toString()));
    writeSettings(userName, legacyPin);

    QSettings settings(settingsPath(), QSettings::IniFormat);
    StoredCredentials credentials(settings, *keychain);
    const auto loaded = loadFrom(credentials);
    QVERIFY(loaded);
    QCOMPARE(*loaded, (QStringList{expectedUser, expectedPin}));
}

void TestCredentials::storeKeepsThePinInTheKeyring_data()
{
    QTest::addColumn<QVariant>("legacyPin");  // invalid: no uPIN before
    QTest::addColumn<QVariant>("earlierPin"); // invalid: the keyring holds none before
    QTest::addColumn<QString>("pin");

    const QVariant none;
    QTest::newRow("first store") << none << none << "246813";
    QTest::newRow("over a legacy PIN") << QVariant("730193") << none << "246813";
    QTest::newRow("replaces the keyring's PIN") << none << QVariant("135792") << "246813";
    QTest::newRow("over both") << QVariant("730193") << QVariant("135792") << "246813";
    QTest::newRow("a PIN beyond ASCII") << none << none << "pïn ✓ 42";
}

void TestCredentials::storeKeepsThePinInTheKeyring()
{
    if (world() != World::KeyringAvailable)
        QSKIP(NeedsKeyring);
    QFETCH(QVariant, legacyPin);
    QFETCH(QVariant, earlierPin);
    QFETCH(QString, pin);

    auto keychain = makeStore();
    if (earlierPin.isValid())
        QVERIFY(writePin(*keychain, earlierPin.toString()));
    writeSettings("someone else", legacyPin);
    if (legacyPin.isValid()) // the search below can see a PIN in the file
        QVERIFY(!filesHolding(m_home.path(), legacyPin.toString()).isEmpty());

    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        StoredCredentials credentials(settings, *keychain);
        QCOMPARE(storeInto(credentials, "alice", pin), std::optional<bool>(true));
        // Read back while the settings object still lives: it wrote at once.
        QCOMPARE(filesHolding(m_home.path(), pin), QStringList());
        if (legacyPin.isValid())
            QCOMPARE(filesHolding(m_home.path(), legacyPin.toString()), QStringList());
    }

    QCOMPARE(shown(readPin(*keychain)), pin);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    QCOMPARE(settings.value("uName").toString(), QString("alice"));
    QVERIFY(!settings.contains("uPIN"));
    StoredCredentials credentials(settings, *keychain);
    QCOMPARE(loadFrom(credentials), std::optional<QStringList>({"alice", pin}));
}

void TestCredentials::storeWithoutKeychainKeepsNothingInTheClear_data()
{
    QTest::addColumn<QVariant>("legacyPin"); // invalid: no uPIN before
    QTest::addColumn<QString>("pin");

    QTest::newRow("first store") << QVariant() << "246813";
    QTest::newRow("over a legacy PIN") << QVariant("730193") << "246813";
}

void TestCredentials::storeWithoutKeychainKeepsNothingInTheClear()
{
    if (world() != World::NoKeychain)
        QSKIP(NeedsNoKeychain);
    QFETCH(QVariant, legacyPin);
    QFETCH(QString, pin);

    auto keychain = makeStore();
    writeSettings("someone else", legacyPin);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    StoredCredentials credentials(settings, *keychain);

    QCOMPARE(storeInto(credentials, "alice", pin), std::optional<bool>(false));
    QCOMPARE(filesHolding(m_home.path(), pin), QStringList());
    if (legacyPin.isValid())
        QCOMPARE(filesHolding(m_home.path(), legacyPin.toString()), QStringList());
    QSettings reread(settingsPath(), QSettings::IniFormat);
    QCOMPARE(reread.value("uName").toString(), QString("alice"));
    QVERIFY(!reread.contains("uPIN"));
    QCOMPARE(loadFrom(credentials), std::optional<QStringList>({"alice", ""}));
}

void TestCredentials::keychainThatNeverAnswers()
{
    if (world() == World::SilentKeychain) {
        silentKeychainChecks();
        return;
    }
    // The session bus is opened once per process and a job that hangs holds
    // up every later one, so the silent keychain gets a process of its own:
    // this test again, running only this case.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MAPPER_KEYRING", "silent");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"keychainThatNeverAnswers"});
    QVERIFY(child.waitForFinished(AnswerWaitMs * 2));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestCredentials::keychainThatNeverAnswers()"),
             output.constData());
}

void TestCredentials::silentKeychainChecks()
{
    // A session bus that takes the connection and then says nothing: the
    // keychain's jobs never finish on their own.
    QLocalServer silentBus;
    QVERIFY(silentBus.listen(m_home.filePath("silent-bus")));
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(silentBus.fullServerName()));

    KeychainCredentialStore keychain(m_serviceName);
    keychain.setAnswerTimeout(ShortAnswerTimeoutMs);
    writeSettings("bob", "730193");
    QSettings settings(settingsPath(), QSettings::IniFormat);
    StoredCredentials credentials(settings, keychain);

    // Every answer, in the order it came; a late one would show up here.
    const auto answers = std::make_shared<QStringList>();
    Answer<bool> read;
    keychain.readPin([answers, done = read.callback()](const std::optional<QString> &pin) {
        *answers << "read: " + shown(pin);
        done(true);
    });
    QVERIFY(read.wait());
    const auto loaded = loadFrom(credentials);
    QVERIFY(loaded);
    *answers << "load: " + loaded->join(' ');
    const auto stored = storeInto(credentials, "bob", "246813");
    QVERIFY(stored);
    *answers << (*stored ? QString("store: stored") : QString("store: not stored"));
    QVERIFY(!settings.contains("uPIN"));

    // Now the bus hangs up: the waiting jobs fail late, after their time-outs
    // have answered, and those late answers must go nowhere. A job queued
    // behind them answers only once they are all through.
    while (silentBus.hasPendingConnections())
        silentBus.nextPendingConnection()->abort();
    silentBus.close();
    Answer<bool> last;
    keychain.readPin([answers, done = last.callback()](const std::optional<QString> &pin) {
        *answers << "last read: " + shown(pin);
        done(true);
    });
    QVERIFY(last.wait());
    QCOMPARE(*answers, (QStringList{"read: " + NoPin, "load: bob 730193", "store: not stored",
                                    "last read: " + NoPin}));
}

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
