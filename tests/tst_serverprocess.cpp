/*
 * Tests the community server executable as a process of its own, driving it over HTTP with the
 * same request builders the editor uses from CloudRequests. Short runs through runServer check how
 * --help and bad options behave. The other tests start a server through CloudServerProcess on an
 * SQLite file in a temporary folder, then check replies, the request log on standard error, what
 * survives a kill, PIN delivery through a sendmail script, and the refusal of an oversized upload.
 * The helpers in the anonymous namespace send requests, collect replies as Answer values in the
 * order sent, and pull PINs and patch numbers out of reply text.
 */
#include "cloud/CloudRequests.h"
#include "support/CloudServerProcess.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// The community server as its operators run it: the corvessa-cloud program
// in a process of its own, an SQLite file in a temporary folder, real HTTP
// on 127.0.0.1.

namespace {
// Used as the transfer timeout, as the limit for every wait on replies, halved for short server
// runs and doubled for the longest waits.
constexpr int WaitMs = 60000;
// The plugin name used for uploads and listings in the concurrency, crash and oversized-upload
// tests.
const QString Synth = "Alchemy";

// What came back for one request.
struct Answer
{
    // Stays false when the reply had not finished within WaitMs; body is then left empty.
    bool finished = false;
    // 0 when no HTTP status arrived, because toInt on an invalid QVariant yields 0.
    int status = 0;
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
};

// Sends one of the editor's requests as the editor does: a POST with the
// request's own body and Content-Type only.
QNetworkReply *send(QNetworkAccessManager &manager, const CloudRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    // A stalled transfer is given up after the same time that awaitAll waits, so the two limits
    // agree.
    networkRequest.setTransferTimeout(WaitMs);
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    // sendCustomRequest sends the body as given; this code adds no header other than Content-Type.
    return manager.sendCustomRequest(networkRequest, "POST", request.body);
}

// Waits up to WaitMs for all replies together, then turns each into an Answer in input order.
// fiftyUploadsAtOnce relies on that order to match answers to users. Every reply is handed to
// deleteLater, so callers must not touch the replies afterwards.
QList<Answer> awaitAll(const QList<QNetworkReply *> &replies)
{
    (void)QTest::qWaitFor(
        [&] {
            return std::all_of(replies.begin(), replies.end(),
                               [](QNetworkReply *reply) { return reply->isFinished(); });
        },
        WaitMs);
    QList<Answer> answers;
    for (QNetworkReply *reply : replies) {
        Answer answer;
        answer.finished = reply->isFinished();
        // The status is read before any abort below.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body is read only from a finished reply.
        answer.body = answer.finished ? reply->readAll() : QByteArray();
        if (!answer.finished)
            reply->abort();
        reply->deleteLater();
        answers << answer;
    }
    return answers;
}

Answer post(QNetworkAccessManager &manager, const CloudRequest &request)
{
    // The list holds one reply, so first() is its answer.
    return awaitAll({send(manager, request)}).first();
}

Answer get(QNetworkAccessManager &manager, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(WaitMs);
    // Downloads are plain GETs, unlike the editor's POST requests sent through send().
    return awaitAll({manager.get(request)}).first();
}

// The six-digit PIN a welcome text holds, or "".
QString pinIn(const QString &text)
{
    // The lookarounds demand exactly six digits with no digit on either side: in "PIN: 042917."
    // the capture is "042917", but a seven-digit run matches nothing.
    static const QRegularExpression pin("(?<![0-9])([0-9]{6})(?![0-9])");
    // Without a match, captured(1) is an empty string.
    return pin.match(text).captured(1);
}

// The patch number of a reply that says the mapping is shared, or 0.
qint64 sharedPatch(const QString &replyText)
{
    static const QRegularExpression shared("shared as patch ([0-9]+)");
    // "shared as patch 17" gives 17; without a match the empty capture converts to 0.
    return shared.match(replyText).captured(1).toLongLong();
}

// Creates the account; its PIN as the welcome gives it, or "".
QString createAccount(QNetworkAccessManager &manager, const QString &base, const QString &name)
{
    const QString email = QString(name).remove(u' ').toLower() + "@example.org";
    // The PIN is "" when the welcome text holds no six-digit number.
    return pinIn(post(manager, CloudRequests::checkUserExists(base, name, email)).text());
}

bool logIn(QNetworkAccessManager &manager, const QString &base, const QString &name,
           const QString &pin)
{
    // Only the exact body "\nOK\n" counts as success; a refusal, another body or a timeout all
    // give false.
    return post(manager, CloudRequests::checkUser(base, name, pin)).body == "\nOK\n";
}

QJsonArray listing(QNetworkAccessManager &manager, const QString &base, const QString &plugin)
{
    // A body that is not a JSON array, including an empty one after a timeout, gives an empty
    // array.
    return QJsonDocument::fromJson(post(manager, CloudRequests::listing(base, plugin)).body)
        .array();
}

// The bytes of a listed entry's file, fetched where the editor fetches them.
QByteArray download(QNetworkAccessManager &manager, const QString &base, const QJsonObject &entry)
{
    // The file's path on the server comes from the entry's "fileLocation" field.
    const Answer answer =
        get(manager, CloudRequests::downloadUrl(base, entry.value("fileLocation").toString()));
    // Any non-200 answer gives empty bytes, which never equals a generated mapping file in these
    // tests.
    return answer.status == 200 ? answer.body : QByteArray();
}

// A parameter-order file of its own for every tag, of a size that grows with
// `entries`.
QByteArray mappingFile(const QString &tag, int entries)
{
    // The tag is put in the entries, so different tags give different bytes.
    return TestFiles::orderPlist(TestFiles::numberedEntries(tag, entries));
}

// The peak resident memory of a process, in KiB; -1 when unknown.
qint64 peakMemoryKiB(qint64 pid)
{
    // Reads the Linux /proc status file; where it cannot be opened the result is -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is the peak resident set size in kB; MultilineOption lets ^ and $ match at each line.
    static const QRegularExpression peak("^VmHWM:\\s+([0-9]+) kB$",
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// A short run of the server that is expected to end by itself.
struct Run
{
    // True only when the process ended by itself with a normal exit within WaitMs / 2.
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the server executable with the given arguments and waits for it to end on its own.
Run runServer(const QStringList &arguments)
{
    QProcess process;
    process.start(CloudServerProcess::executable(), arguments);
    Run run;
    run.finished =
        process.waitForFinished(WaitMs / 2) && process.exitStatus() == QProcess::NormalExit;
    // A process still running after the wait is killed and reaped, so no server outlives the run.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(WaitMs);
    }
    run.exitCode = process.exitCode();
    // Output is read after the process has ended, so it holds everything the process wrote.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The text --help gives for one option: its line and the lines that carry on
// its explanation, up to the next option.
QString helpFor(const QString &help, const QString &option)
{
    // For option "--listen" and help lines "  --listen ADDRESS:PORT  Where to listen", "    port 0
    // picks one", "  --database ...", the result is the first two trimmed lines joined by a space.
    QStringList explanation;
    for (const QString &line : help.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'-')) { // the first line of an option
            // A second option line ends the explanation once one has been collected.
            if (!explanation.isEmpty())
                break;
            // The trailing space keeps "--sendmail" from matching a longer option name that starts
            // with it.
            if (trimmed.startsWith(option + u' '))
                explanation << trimmed;
        } else if (!explanation.isEmpty()) {
            // Lines before the wanted option are skipped because explanation is still empty.
            explanation << trimmed;
        }
    }
    // Empty when the option is not in the help.
    return explanation.join(u' ');
}
} // namespace

// Each private slot is a test case run by QtTest; a slot with a _data partner runs once per row of
// that table.
class TestServerProcess : public QObject
{
    Q_OBJECT
private slots:
    void helpExplainsEachOption_data();
    void helpExplainsEachOption();
    void wrongOptionsAreRefused_data();
    void wrongOptionsAreRefused();
    void logNamesRequestsButNoValues();
    void fiftyUploadsAtOnce();
    void killedServerKeepsEveryConfirmedUpload();
    void pinByMail();
    void hugeUploadIsRefusedUnread();
};

void TestServerProcess::helpExplainsEachOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("explained"); // words its explanation holds

    // Each row names one option and the words its --help explanation must contain.
    QTest::newRow("listen") << "--listen"
                            << QStringList{"ADDRESS:PORT", "port", "0", "127.0.0.1:8080"};
    QTest::newRow("database") << "--database"
                              << QStringList{"sqlite:PATH", "postgresql://", "PGPASSWORD"};
    QTest::newRow("PIN delivery") << "--pin-delivery"
                                  << QStringList{"reply", "mail", "sendmail", "default"};
    QTest::newRow("sendmail") << "--sendmail" << QStringList{"PATH", "/usr/sbin/sendmail"};
    QTest::newRow("upload limit") << "--max-upload" << QStringList{"BYTES", "bytes", "1048576"};
}

void TestServerProcess::helpExplainsEachOption()
{
    QFETCH(QString, option);
    QFETCH(QStringList, explained);

    // The help text is fetched anew for every row.
    const Run run = runServer({"--help"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QString text = helpFor(run.out, option);
    // An empty explanation means the option's line was not found; the whole help is printed to
    // show why.
    QVERIFY2(!text.isEmpty(), qPrintable(run.out));
    for (const QString &word : explained)
        QVERIFY2(text.contains(word), qPrintable(word + " is not in: " + text));
}

void TestServerProcess::wrongOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("named"); // what the message must name
    QTest::addColumn<QString>("secret");    // what it must not repeat

    // Appears only in the PostgreSQL rows and must never show up in the server's output.
    const QString password = "s3cret-Word";
    QTest::newRow("listen without a port")
        << QStringList{"--listen", "nonsense"} << QStringList{"--listen", "nonsense"} << "";
    QTest::newRow("listen on a port past 65535")
        << QStringList{"--listen", "127.0.0.1:70000"} << QStringList{"--listen", "70000"} << "";
    // {busy} becomes the address of a port already held by this test's QTcpServer.
    QTest::newRow("listen where another server listens")
        << QStringList{"--listen", "{busy}"} << QStringList{"cannot listen", "{busy}"} << "";
    QTest::newRow("PIN by pigeon")
        << QStringList{"--pin-delivery", "pigeon"} << QStringList{"--pin-delivery", "pigeon"} << "";
    QTest::newRow("negative upload limit")
        << QStringList{"--max-upload", "-1"} << QStringList{"--max-upload", "-1"} << "";
    QTest::newRow("no upload at all")
        << QStringList{"--max-upload", "0"} << QStringList{"--max-upload", "0"} << "";
    QTest::newRow("upload limit in words")
        << QStringList{"--max-upload", "lots"} << QStringList{"--max-upload", "lots"} << "";
    QTest::newRow("MySQL") << QStringList{"--database", "mysql://x"}
                           << QStringList{"--database", "mysql://x", "sqlite:", "postgresql://"}
                           << "";
    QTest::newRow("SQLite without a file")
        << QStringList{"--database", "sqlite:"} << QStringList{"--database", "path"} << "";
    // {folder} becomes a folder made in the temporary directory.
    QTest::newRow("SQLite file that is a folder")
        << QStringList{"--database", "sqlite:{folder}"} << QStringList{"{folder}"} << "";
    QTest::newRow("PostgreSQL with a password")
        << QStringList{"--database",
                       "postgresql://corvessa:" + password + "@db.example.org/community"}
        << QStringList{"--database", "password", "PGPASSWORD"} << password;
    QTest::newRow("PostgreSQL with a password option")
        << QStringList{"--database",
                       "postgresql://corvessa@db.example.org/community?password=" + password}
        << QStringList{"--database", "password", "PGPASSWORD"} << password;
    // The message must name the bad port yet still leave out the password in the same URL.
    QTest::newRow("PostgreSQL with a password and a wrong port")
        << QStringList{"--database",
                       "postgresql://corvessa:" + password + "@db.example.org:x/community"}
        << QStringList{"--database", "port"} << password;
    QTest::newRow("unknown option")
        << QStringList{"--colour", "blue"} << QStringList{"colour"} << "";
    QTest::newRow("stray argument") << QStringList{"now"} << QStringList{"now"} << "";
}

void TestServerProcess::wrongOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, named);
    QFETCH(QString, secret);

    // Each row gets its own temporary directory and its own folder.
    QTemporaryDir dir;
    const QString folder = dir.filePath("a folder");
    QVERIFY(TestFiles::makeDir(folder));
    QTcpServer other; // holds a port, as another server would
    // Port 0 lets the system choose a free port; it stays held until other is destroyed at the end
    // of the row.
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    const QString busy = QStringLiteral("127.0.0.1:%1").arg(other.serverPort());
    // Takes its list by value and returns the copy with placeholders replaced; used for both the
    // arguments and the names to look for.
    const auto filledIn = [&](QStringList texts) {
        for (QString &text : texts)
            text.replace("{folder}", folder).replace("{busy}", busy);
        return texts;
    };
    arguments = filledIn(arguments);
    // Everything the row leaves out is right, so only its own mistake counts.
    if (!arguments.contains("--listen"))
        arguments << "--listen"
                  << "127.0.0.1:0";
    if (!arguments.contains("--database"))
        arguments << "--database"
                  << "sqlite:" + dir.filePath("community.sqlite");

    // The server must end by itself with a non-zero exit and without ever reporting that it is
    // serving.
    const Run run = runServer(arguments);
    QVERIFY2(run.finished, qPrintable(run.out + run.err));
    QVERIFY2(run.exitCode != 0, qPrintable(run.out + run.err));
    QVERIFY2(!run.out.contains("serving"), qPrintable(run.out));
    for (const QString &name : filledIn(named))
        QVERIFY2(run.err.contains(name), qPrintable(name + " is not named in: " + run.err));
    if (!secret.isEmpty())
        QVERIFY2(!(run.out + run.err).contains(secret), qPrintable(run.err));
}

void TestServerProcess::logNamesRequestsButNoValues()
{
    QTemporaryDir dir;
    CloudServerProcess server;
    QVERIFY2(server.start(CloudServerProcess::arguments(dir.filePath("community.sqlite"))),
             qPrintable(server.failure()));
    const QString base = server.baseUrl();
    QNetworkAccessManager manager;

    const QString name = "Quentin Marlowe";
    const QString email = "quentin.marlowe@example.org";
    const QString plugin = "Harpsichord Deluxe";
    const QString comments = "Lute stop on the first fader";
    const Answer created = post(manager, CloudRequests::checkUserExists(base, name, email));
    const QString pin = pinIn(created.text());
    QVERIFY2(!pin.isEmpty(), qPrintable(created.text()));
    // One more than the PIN, wrapped to six digits: "041234" gives "041235" and "999999" gives
    // "000000", so it never equals the PIN.
    const QString wrongPin =
        QStringLiteral("%1").arg((pin.toInt() + 1) % 1000000, 6, 10, QChar(u'0'));
    // The wrong PIN goes first, which is why 403 comes before 200 in the expected log.
    QVERIFY(!logIn(manager, base, name, wrongPin));
    QVERIFY(logIn(manager, base, name, pin));
    QVERIFY(sharedPatch(post(manager, CloudRequests::upload(base, name, plugin, comments,
                                                            mappingFile("Lute", 3)))
                            .text()) > 0);
    QCOMPARE(listing(manager, base, plugin).size(), 1);
    // The download registration of a patch number that was never shared is expected to be refused
    // with 404.
    QCOMPARE(post(manager, CloudRequests::downloadRegistration(base, "777777")).status, 404);
    QCOMPARE(get(manager, QUrl(base + "files/424242/CSParameterOrder.plist")).status, 404);

    // SIGTERM ends the server cleanly; what it logged is all there.
    QVERIFY(server.terminate());
    // Read only after terminate, so the log is complete.
    const QString log = QString::fromUtf8(server.standardError());
    const QStringList expected{
        "POST /checkuserexists.php?userName&emailAddr 200",
        "POST /checkuser.php?userName&pinCode 403",
        "POST /checkuser.php?userName&pinCode 200",
        "POST /vx_upload.php?user&plugin&comments 200",
        "POST /vx_listplists.php?plugin 200",
        "POST /vx_downloadreg.php?patchID 404",
        "GET /files/424242/CSParameterOrder.plist 404",
    };
    // Empty parts are dropped so the final newline adds no line.
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    // Exactly one log line per request, in the order the requests were made.
    QCOMPARE(lines.size(), expected.size());
    // Each line ends with a duration such as " 12 ms" or " 0.35 ms".
    static const QRegularExpression time(" [0-9]+(\\.[0-9]+)? ms$");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line gives method, path, query parameter names without values, and status, followed
        // by the time.
        QVERIFY2(lines[i].startsWith(expected[i] + " "), qPrintable(lines[i]));
        QVERIFY2(time.match(lines[i]).hasMatch(), qPrintable(lines[i]));
    }
    // Not a value sent, neither as typed nor as the query carried it.
    for (const QString &value : {pin, wrongPin, name, email, plugin, comments, QString("777777")}) {
        QVERIFY2(!log.contains(value), qPrintable(value));
        QVERIFY2(!log.contains(QString::fromLatin1(CloudRequests::encodedQueryValue(value))),
                 qPrintable(value));
    }
}

void TestServerProcess::fiftyUploadsAtOnce()
{
    constexpr int Users = 50;
    QTemporaryDir dir;
    CloudServerProcess server;
    QVERIFY2(server.start(CloudServerProcess::arguments(dir.filePath("community.sqlite"))),
             qPrintable(server.failure()));
    const QString base = server.baseUrl();

    // One user per manager, so each upload has a connection and a session of its own.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QStringList names;
    QList<QNetworkReply *> replies;
    // All fifty account creations are sent before any reply is awaited, so they reach the server
    // together.
    for (int i = 0; i < Users; ++i) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        names << QStringLiteral("Player %1").arg(i);
        replies << send(*managers.back(),
                        CloudRequests::checkUserExists(
                            base, names.last(), QStringLiteral("player%1@example.org").arg(i)));
    }
    // welcomes[i] belongs to names[i] because awaitAll keeps the order of the replies.
    const QList<Answer> welcomes = awaitAll(replies);
    replies.clear();
    for (int i = 0; i < Users; ++i) {
        const QString pin = pinIn(welcomes[i].text());
        QVERIFY2(!pin.isEmpty(), qPrintable(welcomes[i].text()));
        // Each user logs in through the manager it will upload from.
        replies << send(*managers[i], CloudRequests::checkUser(base, names[i], pin));
    }
    for (const Answer &login : awaitAll(replies))
        QCOMPARE(login.body, QByteArray("\nOK\n"));

    // All fifty at once, each a file of its own and of its own size.
    QList<QByteArray> files;
    replies.clear();
    for (int i = 0; i < Users; ++i) {
        // File sizes grow with the user: 3 entries for user 0, 3 + 17 × 49 = 836 entries for user
        // 49.
        files << mappingFile(QStringLiteral("Player %1 knob").arg(i), 3 + 17 * i);
        replies << send(*managers[i],
                        CloudRequests::upload(base, names[i], Synth,
                                              QStringLiteral("Take %1").arg(i), files[i]));
    }
    const QList<Answer> shared = awaitAll(replies);
    // Maps each patch number to its uploader's index; a number seen twice means two uploads were
    // given the same patch.
    QHash<qint64, int> uploaderOf;
    for (int i = 0; i < Users; ++i) {
        const qint64 patch = sharedPatch(shared[i].text());
        QVERIFY2(patch > 0, qPrintable(shared[i].text()));
        QVERIFY2(!uploaderOf.contains(patch), qPrintable(shared[i].text()));
        uploaderOf.insert(patch, i);
    }

    // A fresh manager reads the results, apart from all the uploaders' managers.
    QNetworkAccessManager reader;
    const QJsonArray listed = listing(reader, base, Synth);
    // Every upload must be listed, and nothing else.
    QCOMPARE(listed.size(), Users);
    for (const QJsonValue &value : listed) {
        const QJsonObject entry = value.toObject();
        const qint64 patch = entry.value("patchID").toInteger();
        QVERIFY2(uploaderOf.contains(patch), qPrintable(QString::number(patch)));
        const int i = uploaderOf.value(patch);
        QCOMPARE(entry.value("userName").toString(), names[i]);
        QCOMPARE(entry.value("userComments").toString(), QStringLiteral("Take %1").arg(i));
        // The stored file must match the uploaded file byte for byte.
        QCOMPARE(download(reader, base, entry), files[i]);
    }
}

void TestServerProcess::killedServerKeepsEveryConfirmedUpload()
{
    // Uploads go on without a pause, six at a time, and the server is killed
    // while some are on their way; three times over, on one SQLite file.
    QTemporaryDir dir;
    const QString database = dir.filePath("community.sqlite");
    const QString user = "Marta Crash";
    QString pin;
    // Holds each patch number whose reply said it was shared, with the file that was sent for it.
    QHash<qint64, QByteArray> confirmed; // what the replies said was shared
    // Every file sent, including those whose reply was cut off by a kill.
    QSet<QByteArray> sent;
    QStringList contradictions;
    // Numbering carries on across rounds, so each file sent differs from every other.
    int sequence = 0;

    for (int round = 0; round < 3; ++round) {
        CloudServerProcess server;
        QVERIFY2(server.start(CloudServerProcess::arguments(database)),
                 qPrintable(server.failure()));
        const QString base = server.baseUrl();
        int inFlight = 0;
        bool killed = false;
        // confirmed keeps counts from earlier rounds, so each round must add 10, 15 and then 20
        // more confirmations before its kill.
        const qsizetype killAt = confirmed.size() + 10 + 5 * round;
        QNetworkAccessManager manager;
        if (pin.isEmpty())
            pin = createAccount(manager, base, user);
        QVERIFY(!pin.isEmpty());
        QVERIFY(logIn(manager, base, user, pin));

        // Each finished reply starts the next upload, so six stay in flight until the kill.
        std::function<void()> uploadNext = [&] {
            // Sizes from a few hundred bytes to some hundred KiB, so a kill
            // may find a file half written.
            const int number = sequence++;
            const QByteArray file = mappingFile(QStringLiteral("Upload %1 knob").arg(number),
                                                1 + (number * 397) % 4000);
            sent.insert(file);
            QNetworkReply *reply =
                send(manager, CloudRequests::upload(base, user, Synth,
                                                    QStringLiteral("Upload %1").arg(number), file));
            ++inFlight;
            // reply and file are captured by value and the rest by reference; with manager as the
            // context, the handler is dropped when manager is destroyed at the end of the round.
            QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply, file] {
                --inFlight;
                // A reply cut off by the kill carries no "shared as patch" text, gives 0 and is
                // not counted as confirmed.
                const qint64 patch = sharedPatch(QString::fromUtf8(reply->readAll()));
                reply->deleteLater();
                if (patch > 0) {
                    if (confirmed.contains(patch))
                        contradictions << QStringLiteral("patch %1 was shared twice").arg(patch);
                    confirmed.insert(patch, file);
                }
                // After the kill, the remaining replies are only counted down.
                if (killed)
                    return;
                if (confirmed.size() >= killAt) {
                    killed = true;
                    server.kill();
                    return;
                }
                uploadNext();
            });
        };
        for (int i = 0; i < 6; ++i)
            uploadNext();
        // Waits until the kill has happened and every outstanding reply, failed or not, has
        // finished.
        QVERIFY(QTest::qWaitFor([&] { return killed && inFlight == 0; }, 2 * WaitMs));
        // kill() ends the process by signal, which QProcess reports as CrashExit.
        QCOMPARE(server.process().exitStatus(), QProcess::CrashExit);
    }
    QVERIFY2(contradictions.isEmpty(), qPrintable(contradictions.join(u'\n')));

    CloudServerProcess restarted;
    // A fresh server on the same SQLite file that the three killed servers wrote to.
    QVERIFY2(restarted.start(CloudServerProcess::arguments(database)),
             qPrintable(restarted.failure()));
    const QString base = restarted.baseUrl();
    QNetworkAccessManager reader;
    QSet<qint64> listedPatches;
    for (const QJsonValue &value : listing(reader, base, Synth)) {
        const QJsonObject entry = value.toObject();
        const qint64 patch = entry.value("patchID").toInteger();
        listedPatches.insert(patch);
        const QByteArray bytes = download(reader, base, entry);
        // Whatever is listed is one of the files sent, whole.
        QVERIFY2(sent.contains(bytes), qPrintable(QStringLiteral("patch %1").arg(patch)));
        // A listed patch whose reply was lost only has to be one of the files sent; a confirmed
        // one must be exactly its own file.
        if (confirmed.contains(patch))
            QVERIFY2(bytes == confirmed.value(patch), qPrintable(QString::number(patch)));
    }
    // No confirmed upload may be missing after the kills.
    for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it)
        QVERIFY2(listedPatches.contains(it.key()),
                 qPrintable(QStringLiteral("shared patch %1 is gone").arg(it.key())));
}

void TestServerProcess::pinByMail()
{
    QTemporaryDir dir;
    const QString arguments = dir.filePath("sendmail-arguments");
    const QString mail = dir.filePath("mail");
    const QString failNext = dir.filePath("fail-next");
    const QString sendmail = dir.filePath("sendmail");
    // Stands in for sendmail: fails once when told to, otherwise keeps its
    // arguments (one a line) and the message.
    QVERIFY(
        TestFiles::write(sendmail, QStringLiteral("#!/bin/sh\n"
                                                  "if [ -e '%1' ]; then rm -f '%1'; exit 1; fi\n"
                                                  "printf '%s\\n' \"$@\" > '%2'\n"
                                                  "cat > '%3'\n")
                                       .arg(failNext, arguments, mail)
                                       .toUtf8()));
    // The script must be executable for the server to run it as its sendmail.
    QVERIFY(QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup));
    CloudServerProcess server;
    QVERIFY2(
        server.start(CloudServerProcess::arguments(
            dir.filePath("community.sqlite"), {"--pin-delivery", "mail", "--sendmail", sendmail})),
        qPrintable(server.failure()));
    const QString base = server.baseUrl();
    QNetworkAccessManager manager;
    const QString name = "Mia O'Neill";
    // The name and the address contain an apostrophe and a plus sign, which must reach sendmail
    // unchanged.
    const QString address = "mia.o'neill+pins@example.org";

    // The mail cannot go: no account, and the name stays free.
    QVERIFY(TestFiles::write(failNext, "1"));
    const Answer refused = post(manager, CloudRequests::checkUserExists(base, name, address));
    QVERIFY2(refused.text().contains("not created"), qPrintable(refused.text()));
    QVERIFY(!QFile::exists(failNext)); // sendmail was asked
    QVERIFY(!QFile::exists(mail));

    // The same name and address succeed the second time, which shows the failed attempt left the
    // name free.
    const Answer welcome = post(manager, CloudRequests::checkUserExists(base, name, address));
    QCOMPARE(welcome.status, 200);
    QVERIFY2(welcome.text().contains(address), qPrintable(welcome.text()));
    // With delivery by mail, the welcome names the address but carries no six-digit PIN.
    QVERIFY2(pinIn(welcome.text()).isEmpty(), qPrintable(welcome.text()));

    const QString message = QString::fromUtf8(TestFiles::read(mail));
    const QRegularExpressionMatch mailed =
        QRegularExpression("Your PIN is ([0-9]{6})").match(message);
    QVERIFY2(mailed.hasMatch(), qPrintable(message));
    const QString pin = mailed.captured(1);
    QVERIFY(!welcome.text().contains(pin));
    QVERIFY(message.contains("To: " + address));
    const QStringList given = QString::fromUtf8(TestFiles::read(arguments)).split(u'\n');
    // The address must be the argument that comes right after a "--" argument.
    const qsizetype dashes = given.indexOf("--");
    QVERIFY2(dashes >= 0, qPrintable(given.join(u' ')));
    QCOMPARE(given.value(dashes + 1), address);

    // The PIN in the mail is the account's.
    QVERIFY(logIn(manager, base, name, pin));
    QVERIFY(server.terminate());
    // The PIN must not appear in the server's log either.
    QVERIFY(!QString::fromUtf8(server.standardError()).contains(pin));
}

void TestServerProcess::hugeUploadIsRefusedUnread()
{
    // The announced body is 100 MiB, sent in 64 KiB chunks: 1600 full chunks.
    constexpr qint64 Announced = 100 * 1024 * 1024;
    constexpr qint64 Chunk = 64 * 1024;
    QTemporaryDir dir;
    CloudServerProcess server;
    QVERIFY2(server.start(CloudServerProcess::arguments(dir.filePath("community.sqlite"))),
             qPrintable(server.failure()));
    const QUrl url(server.baseUrl());

    // The head says 100 MB are coming, and they are sent for as long as the
    // server takes them.
    QTcpSocket socket;
    // A raw socket lets the body be streamed against a Content-Length without ever holding it all.
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    QVERIFY(socket.waitForConnected(WaitMs));
    // The request is built with an empty body only for its URL and Content-Type.
    const CloudRequest upload =
        CloudRequests::upload(server.baseUrl(), "someone", Synth, "big", QByteArray());
    // The request line carries the path and query only, followed by the headers and the blank line
    // that ends them.
    socket.write("POST " + upload.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                 " HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
                 "\r\nContent-Type: " + upload.contentType +
                 "\r\nContent-Length: " + QByteArray::number(Announced) + "\r\n\r\n");
    const QByteArray chunk(Chunk, 'x');
    qint64 sent = 0;
    QByteArray received;
    bool closed = false;
    // Keeps fewer than four chunks queued in the socket, stopping once the announced length is
    // sent or the connection is no longer up.
    const auto topUp = [&] {
        while (sent < Announced && socket.state() == QAbstractSocket::ConnectedState &&
               socket.bytesToWrite() < 4 * Chunk)
            sent += socket.write(chunk.constData(), qMin(Chunk, Announced - sent));
    };
    // Each write that completes refills the queue, so sending goes on only as fast as the server
    // reads.
    connect(&socket, &QTcpSocket::bytesWritten, &socket, topUp);
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    connect(&socket, &QTcpSocket::disconnected, &socket, [&] { closed = true; });
    connect(&socket, &QTcpSocket::errorOccurred, &socket, [&] { closed = true; });
    topUp();
    // Done when the server closes the connection, or when all bytes went out and the refusal text
    // has arrived.
    QVERIFY(QTest::qWaitFor(
        [&] { return closed || (sent == Announced && received.contains("Nothing was stored")); },
        2 * WaitMs));
    // Takes in anything that arrived after the last readyRead.
    received += socket.readAll();

    QVERIFY2(received.startsWith("HTTP/1.1 413"), received.left(200).constData());
    // The refusal names a limit of 1048576 bytes; the server is started without --max-upload here.
    QVERIFY2(received.contains("larger than the 1048576 bytes"), received.constData());
    const qint64 peak = peakMemoryKiB(server.processId());
    QVERIFY(peak > 0);
    // Peak memory below 40 MiB shows the announced 100 MiB body was never held in memory.
    QVERIFY2(peak < 40 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peak)));

    // The server goes on serving.
    QNetworkAccessManager manager;
    const Answer listed = post(manager, CloudRequests::listing(server.baseUrl(), Synth));
    QCOMPARE(listed.status, 200);
    // "[]" shows that nothing from the refused upload was stored.
    QCOMPARE(listed.body, QByteArray("[]"));

    // The refusal is logged like any request, with the path and nothing of its query.
    QVERIFY(QTest::qWaitFor(
        [&] { return server.standardError().contains("POST /vx_upload.php 413 "); }, WaitMs));
    QVERIFY(!server.standardError().contains("someone"));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestServerProcess)
#include "tst_serverprocess.moc"
