/*
 * Tests the cloud client against a local FakeCloudServer. A typical test starts the server
 * listening, points a CloudClient at its base URL, starts a call or download, and waits on a
 * QSignalSpy for `finished`. It then checks either the request the server recorded (method,
 * target, headers, body) or the reported outcome and the files left in a temporary folder. The
 * pure parsing helpers are tested without any server: login acceptance, listing replies and the
 * base URL read from settings. Download tests also require that a failed download leaves an
 * earlier destination file byte for byte, and that nothing but the destination name remains in its
 * folder.
 */
#include "cloud/CloudCall.h"
#include "cloud/CloudClient.h"
#include "cloud/CloudDownload.h"
#include "cloud/CloudRequests.h"
#include "model/LibraryEntry.h"
#include "support/FakeCloudServer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Registers Answer as a metatype so it can be a column type in QTest::addColumn and be read back
// with QFETCH; the replyText and failedDownloadKeepsEarlierFile tables depend on this.
Q_DECLARE_METATYPE(FakeCloudServer::Answer)

namespace {
// Must equal the boundary the client writes: uploadForm compares the Content-Type header against
// it, and expectedForm builds the body with it.
const QByteArray Boundary = "---------------------------14737809831466499882746641449";
// expectedForm spells this name out literally instead of using this constant, so renaming it here
// alone would break the upload body comparisons.
const QString FileName = "CSParameterOrder.plist";
// Short enough to wait out in a test; the program's own is a minute.
constexpr int ShortTimeoutMs = 300;

// The upload's form, written out by hand: the bytes the cloud's script expects.
QByteArray expectedForm(const QByteArray &fileBytes)
{
    // The form opens with a CRLF before the first boundary and ends with the closing "--" boundary
    // plus CRLF; the file bytes sit raw between the blank header line and the trailing CRLF, so an
    // empty file still yields both boundaries with nothing between them.
    return "\r\n--" + Boundary + "\r\n" +
           "Content-Disposition: form-data; name=\"userfile\"; "
           "filename=\"CSParameterOrder.plist\"\r\n" +
           "Content-Type: application/octet-stream\r\n\r\n" + fileBytes + "\r\n--" + Boundary +
           "--\r\n";
}

QByteArray validPlist()
{
    // Includes a "-1" entry; the same bytes serve as an upload payload and as a download reply
    // that has to pass the client's checks.
    return TestFiles::orderPlist({"1 Volume", "2 Pan", "-1", "3 Cutoff"});
}

// Starts one of the client's calls by name, so that a table can name it.
// The values are the call's arguments in order; the one of registerDownload
// is a listing element, as the library window would pass it on.
CloudCall *startCall(CloudClient &client, const QString &operation, const QStringList &values,
                     const QString &uploadPath)
{
    // An unknown operation name falls through to nullptr, which requestBytes catches with
    // QVERIFY(call) instead of crashing.
    if (operation == "checkUser")
        return client.checkUser(values.value(0), values.value(1));
    if (operation == "checkUserExists")
        return client.checkUserExists(values.value(0), values.value(1));
    if (operation == "upload")
        return client.upload(values.value(0), values.value(1), values.value(2), uploadPath);
    if (operation == "listPlists")
        return client.listPlists(values.value(0));
    if (operation == "registerDownload") {
        // The element is wrapped in brackets to make a one-element listing, e.g. `{"patchID": 7}`
        // becomes `[{"patchID": 7}]`; if parsing yields no entry, nullptr is returned.
        const auto entries = LibraryEntry::fromListingReply("[" + values.value(0) + "]");
        return entries.isEmpty() ? nullptr : client.registerDownload(entries.first());
    }
    return nullptr;
}

// A base URL where nothing listens: a port just given up by a server.
QString closedBaseUrl()
{
    // Port 0 lets the system choose a free port; closing the listener right away leaves that port
    // with nothing behind it, so a connection there is refused.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

QStringList entriesAsText(const QVector<LibraryEntry> &entries)
{
    QStringList texts;
    for (const LibraryEntry &entry : entries)
        texts << entry.patchID + "|" + entry.fileLocation + "|" + entry.userComments;
    return texts;
}

// What a download reports, waited for.
struct DownloadOutcome
{
    // Stays false when no finished signal arrives within the wait; tests check it before reading
    // the other fields.
    bool reported = false;
    bool ok = false;
    QString error;
    QString url;
};

// Waits for the report a spy on CloudDownload::finished records.
DownloadOutcome waitFor(QSignalSpy &spy)
{
    DownloadOutcome outcome;
    // Waits only when nothing has been recorded yet, since a signal already in the spy would not
    // fire again; after 10 s it gives up and returns the outcome unreported.
    if (spy.isEmpty() && !spy.wait(10000))
        return outcome;
    outcome.reported = true;
    // Reads the first emission's arguments in CloudDownload::finished order: success flag, error
    // text, URL.
    outcome.ok = spy.first().at(0).toBool();
    outcome.error = spy.first().at(1).toString();
    outcome.url = spy.first().at(2).toString();
    return outcome;
}

QStringList folderEntries(const QString &folder)
{
    // Hidden and system entries are listed so a leftover temporary file cannot slip past the exact
    // {FileName} comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}
} // namespace

class TestCloud : public QObject
{
    Q_OBJECT
private slots:
    void requestBytes_data();
    void requestBytes();
    void uploadForm_data();
    void uploadForm();
    void downloadUrls_data();
    void downloadUrls();
    void replyText_data();
    void replyText();
    void cancelGivesNoReply();
    void loginAccepted_data();
    void loginAccepted();
    void listingReply_data();
    void listingReply();
    void listingKeepsEveryMember();
    void downloadReplacesFile_data();
    void downloadReplacesFile();
    void failedDownloadKeepsEarlierFile_data();
    void failedDownloadKeepsEarlierFile();
    void downloadOntoFolderFails();
    void configuredBaseUrl_data();
    void configuredBaseUrl();
};

void TestCloud::requestBytes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("values");
    // Appended to the server's base URL, so the "cloud/v1/" row checks that the request path keeps
    // the prefix.
    QTest::addColumn<QString>("basePath"); // after the server's "/"
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("login, plain") << "checkUser" << QStringList{"alice", "1234"} << ""
                                  << QByteArray("/checkuser.php?userName=alice&pinCode=1234");
    // Query values are percent-encoded, including '%', '+', '&' and '=', and a space becomes %20
    // rather than '+': "1%2+3" is sent as "1%252%2B3".
    QTest::newRow("login, delimiters in values")
        << "checkUser" << QStringList{"a b&c=d", "1%2+3"} << ""
        << QByteArray("/checkuser.php?userName=a%20b%26c%3Dd&pinCode=1%252%2B3");
    // Non-ASCII text is encoded as UTF-8 bytes, so "Ä" becomes %C3%84, and an empty value leaves
    // "pinCode=" with nothing after it.
    QTest::newRow("login, non-ASCII and empty")
        << "checkUser" << QStringList{"Ärger ✓", ""} << ""
        << QByteArray("/checkuser.php?userName=%C3%84rger%20%E2%9C%93&pinCode=");
    // The unreserved characters "-._~" and digits pass through unencoded, while '@' and '+' in the
    // e-mail address are escaped.
    QTest::newRow("user exists, unreserved kept")
        << "checkUserExists" << QStringList{"Bob-._~9", "bob+tag@example.com"} << ""
        << QByteArray("/checkuserexists.php?userName=Bob-._~9&emailAddr=bob%2Btag%40example.com");
    QTest::newRow("upload, nobody logged in")
        << "upload" << QStringList{"NOONEHERE", "Synth/One #2", "great; =100%"} << ""
        << QByteArray("/vx_upload.php?user=NOONEHERE&plugin=Synth%2FOne%20%232"
                      "&comments=great%3B%20%3D100%25");
    QTest::newRow("upload, logged in")
        << "upload" << QStringList{"Ärger ✓", "ES2", "a&b=c+d"} << ""
        << QByteArray("/vx_upload.php?user=%C3%84rger%20%E2%9C%93&plugin=ES2"
                      "&comments=a%26b%3Dc%2Bd");
    QTest::newRow("listing") << "listPlists" << QStringList{"Alchemy?x=1&y"} << ""
                             << QByteArray("/vx_listplists.php?plugin=Alchemy%3Fx%3D1%26y");
    QTest::newRow("listing, empty plug-in")
        << "listPlists" << QStringList{""} << "" << QByteArray("/vx_listplists.php?plugin=");
    // A numeric patchID is sent as its plain digits.
    QTest::newRow("download note, numeric ID")
        << "registerDownload" << QStringList{R"({"patchID": 7})"} << ""
        << QByteArray("/vx_downloadreg.php?patchID=7");
    QTest::newRow("download note, text ID")
        << "registerDownload" << QStringList{R"({"patchID": "a b&c=%"})"} << ""
        << QByteArray("/vx_downloadreg.php?patchID=a%20b%26c%3D%25");
    QTest::newRow("below a base path")
        << "checkUser" << QStringList{"x", "y"} << "cloud/v1/"
        << QByteArray("/cloud/v1/checkuser.php?userName=x&pinCode=y");
}

void TestCloud::requestBytes()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, values);
    QFETCH(QString, basePath);
    QFETCH(QByteArray, target);

    QTemporaryDir dir;
    const QString uploadPath = dir.filePath(FileName);
    QVERIFY(TestFiles::write(uploadPath, validPlist()));
    FakeCloudServer server;
    QVERIFY(server.listen());
    CloudClient client(server.baseUrl() + basePath);

    // QPointer because a finished call may delete itself; the spy is attached before the event
    // loop runs, so the signal cannot be missed.
    QPointer<CloudCall> call = startCall(client, operation, values, uploadPath);
    QVERIFY(call);
    QSignalSpy finished(call.data(), &CloudCall::finished);
    QVERIFY(finished.wait());
    // Each call must send exactly one request.
    QCOMPARE(server.requests().size(), 1);

    const FakeCloudServer::Request &request = server.requests().first();
    // Every operation posts, even those without a body; all but the upload must send an empty body
    // and no Content-Type header, and the header's value is printed if one appears.
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, target);
    if (operation == "upload") {
        QCOMPARE(request.body, expectedForm(validPlist()));
    } else {
        QCOMPARE(request.body, QByteArray());
        QVERIFY2(!request.hasHeader("Content-Type"), request.header("Content-Type").constData());
    }
}

void TestCloud::uploadForm_data()
{
    // For "empty", "folder" and "missing" the expected file part is empty: the client still posts
    // the form rather than failing.
    QTest::addColumn<QString>("file"); // "bytes", "empty", "folder" or "missing"
    QTest::addColumn<QByteArray>("sent");

    // Binary bytes, CRLF and the boundary itself go through untouched.
    const QByteArray awkward = QByteArray("bplist00\0\r\n\xff", 13) + "\r\n--" + Boundary;
    QTest::newRow("a file") << "bytes" << awkward;
    QTest::newRow("an empty file") << "empty" << QByteArray();
    QTest::newRow("a folder where the file should be") << "folder" << QByteArray();
    QTest::newRow("no file") << "missing" << QByteArray();
}

void TestCloud::uploadForm()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, sent);

    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    if (file == "folder")
        QVERIFY(TestFiles::makeDir(path));
    else if (file != "missing")
        QVERIFY(TestFiles::write(path, sent));
    FakeCloudServer server;
    QVERIFY(server.listen());
    // A fixed reply lets the test check that the server's text reaches finished's first argument.
    server.setAnswer("/vx_upload.php", FakeCloudServer::Answer::reply("stored"));
    CloudClient client(server.baseUrl());

    QPointer<CloudCall> call = client.upload("alice", "ES2", "fine", path);
    QSignalSpy finished(call.data(), &CloudCall::finished);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toString(), QString("stored"));

    const FakeCloudServer::Request &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), "multipart/form-data; boundary=" + Boundary);
    QCOMPARE(request.body, expectedForm(sent));
}

void TestCloud::downloadUrls_data()
{
    QTest::addColumn<QString>("fileLocation");
    QTest::addColumn<QByteArray>("target");

    // Spaces, '%', non-ASCII characters, quotes, braces and '|' are escaped in the path; "100%"
    // becomes "100%25" so the percent is not read as an escape.
    QTest::newRow("space") << "lib/My Synth.plist" << QByteArray("/lib/My%20Synth.plist");
    QTest::newRow("percent") << "lib/100%.plist" << QByteArray("/lib/100%25.plist");
    QTest::newRow("non-ASCII") << "lib/Ärger ✓.plist"
                               << QByteArray("/lib/%C3%84rger%20%E2%9C%93.plist");
    // Sub-delimiters, ':' and '@' are legal in a path and must stay as given.
    QTest::newRow("delimiters kept")
        << "lib/a+b,c;d=e!$&'()*@:f.plist" << QByteArray("/lib/a+b,c;d=e!$&'()*@:f.plist");
    // The '?' still starts a query, and '&' and '=' inside it are kept, so the server sees two
    // parameters.
    QTest::newRow("query keeps its meaning")
        << "get.php?file=My Synth&v=2" << QByteArray("/get.php?file=My%20Synth&v=2");
    QTest::newRow("quote and braces")
        << "lib/\"x\" {y}|z.plist" << QByteArray("/lib/%22x%22%20%7By%7D%7Cz.plist");
}

void TestCloud::downloadUrls()
{
    QFETCH(QString, fileLocation);
    QFETCH(QByteArray, target);

    QTemporaryDir dir;
    FakeCloudServer server;
    QVERIFY(server.listen());
    // The fake server matches on the path alone, so the target is cut at '?'; the recorded request
    // target still carries the query.
    server.setAnswer(target.split('?').first(), FakeCloudServer::Answer::reply(validPlist()));
    CloudClient client(server.baseUrl());
    LibraryEntry entry;
    entry.fileLocation = fileLocation;

    // Also makes the test fail if the client never logs this message on success.
    QTest::ignoreMessage(QtInfoMsg, "downloadDidFinish");
    QSignalSpy finished(client.download(entry, dir.filePath(FileName)), &CloudDownload::finished);
    const DownloadOutcome outcome = waitFor(finished);
    QVERIFY(outcome.reported);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // The reported URL is the base URL followed by the encoded target without its leading '/'.
    QCOMPARE(outcome.url, server.baseUrl() + QString::fromLatin1(target.mid(1)));

    const FakeCloudServer::Request &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QVERIFY(!request.hasHeader("Content-Type"));
}

void TestCloud::replyText_data()
{
    QTest::addColumn<FakeCloudServer::Answer>("answer");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("text");

    using Answer = FakeCloudServer::Answer;
    // The body comes back as text whatever the status, so callers of checkUser see a 403 or 500
    // page as ordinary reply text.
    QTest::newRow("accepted login") << Answer::reply("\nOK\n") << true << "\nOK\n";
    QTest::newRow("non-ASCII body") << Answer::reply("Ärger ✓\n") << true << "Ärger ✓\n";
    QTest::newRow("error status, its body counts")
        << Answer::reply("no such user", 403) << true << "no such user";
    QTest::newRow("server error page")
        << Answer::reply("<h1>oops</h1>", 500) << true << "<h1>oops</h1>";
    QTest::newRow("empty body") << Answer::reply("") << true << "";
    // The UTF-8 byte-order mark is decoded as U+FEFF and kept in the text.
    QTest::newRow("byte-order mark kept")
        << Answer::reply("\xEF\xBB\xBF\nOK\n") << true << QString(QChar(0xFEFF)) + "\nOK\n";
    // Undecodable or truncated UTF-8 yields empty text, as do a dropped connection, a stall past
    // the time-out and a refused connection; an empty body cannot be told apart from these
    // failures.
    QTest::newRow("invalid UTF-8") << Answer::reply("OK\xff\xfe") << true << "";
    QTest::newRow("UTF-8 cut off at the end") << Answer::reply("OK\xC3") << true << "";
    QTest::newRow("dropped connection") << Answer::drop() << true << "";
    QTest::newRow("stalled past the time-out") << Answer::stall() << true << "";
    QTest::newRow("nothing listening") << Answer::reply("unused") << false << "";
}

void TestCloud::replyText()
{
    QFETCH(FakeCloudServer::Answer, answer);
    QFETCH(bool, serverUp);
    QFETCH(QString, text);

    FakeCloudServer server;
    QVERIFY(server.listen());
    server.setAnswer("/checkuser.php", answer);
    // With serverUp false the server still listens but is never reached.
    CloudClient client(serverUp ? server.baseUrl() : closedBaseUrl());
    // Keeps the stall row well inside the 10 s wait below.
    client.setTransferTimeout(ShortTimeoutMs);

    QPointer<CloudCall> call = client.checkUser("alice", "1234");
    QSignalSpy finished(call.data(), &CloudCall::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toString(), text);
    // Once gone, the call can never report a second time.
    QTRY_VERIFY(call.isNull());
    QCOMPARE(finished.size(), 1);
}

void TestCloud::cancelGivesNoReply()
{
    FakeCloudServer server;
    QVERIFY(server.listen());
    // Stalling keeps the request pending so there is something to cancel.
    server.setAnswer("/vx_listplists.php", FakeCloudServer::Answer::stall());
    CloudClient client(server.baseUrl());

    QPointer<CloudCall> call = client.listPlists("ES2");
    QSignalSpy finished(call.data(), &CloudCall::finished);
    QSignalSpy arrived(&server, &FakeCloudServer::requestReceived);
    // Cancelling only after the server has the request tests a call in flight, not one that never
    // left.
    QVERIFY(arrived.wait());
    QVERIFY(finished.isEmpty());

    call->cancel();
    // Checked with no wait: cancel() must emit finished, with empty text, before it returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), QString());
    QTRY_VERIFY(call.isNull());
    QCOMPARE(finished.size(), 1);
}

void TestCloud::loginAccepted_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");

    // Only the exact text "\nOK\n" is accepted; no trimming, case folding, CRLF or BOM is
    // tolerated.
    QTest::newRow("newline, OK, newline") << "\nOK\n" << true;
    QTest::newRow("bare OK") << "OK" << false;
    QTest::newRow("no closing newline") << "\nOK" << false;
    QTest::newRow("extra newline") << "\nOK\n\n" << false;
    QTest::newRow("lower case") << "\nok\n" << false;
    QTest::newRow("CRLF") << "\r\nOK\r\n" << false;
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "\nOK\n" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCloud::loginAccepted()
{
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    QCOMPARE(CloudRequests::isLoginAccepted(reply), accepted);
}

void TestCloud::listingReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("entries"); // patchID|fileLocation|userComments

    // Anything but a complete JSON array, including an object or cut-off text, gives no entries.
    QTest::newRow("empty array") << "[]" << QStringList{};
    QTest::newRow("object") << R"({"patchID": 7})" << QStringList{};
    QTest::newRow("no text") << "" << QStringList{};
    QTest::newRow("not JSON") << "not json" << QStringList{};
    QTest::newRow("cut-off array") << R"([{"patchID": 7})" << QStringList{};
    QTest::newRow("object and string")
        << R"([{"patchID": 7, "fileLocation": "lib/a.plist", "userComments": "fine"}, "x"])"
        << QStringList{"7|lib/a.plist|fine"};
    // Elements that are not objects are skipped, and the remaining entries keep the order in which
    // they were sent.
    QTest::newRow("order kept, non-objects skipped")
        << R"([{"patchID": "b2"}, 1, null, [], {"patchID": "a1"}])" << QStringList{"b2||", "a1||"};
    QTest::newRow("missing members") << "[{}]" << QStringList{"||"};
    // Members of the wrong type read as empty strings, as if missing.
    QTest::newRow("members of other types")
        << R"([{"patchID": true, "fileLocation": 3, "userComments": null}])" << QStringList{"||"};
    // A large numeric ID comes out as plain digits with no exponent.
    QTest::newRow("large number ID")
        << R"([{"patchID": 12345678901}])" << QStringList{"12345678901||"};
    // Text IDs are kept verbatim, leading zeros included.
    QTest::newRow("text ID kept as sent")
        << R"([{"patchID": "007", "userComments": "Ärger ✓"}])" << QStringList{"007||Ärger ✓"};
}

void TestCloud::listingReply()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, entries);
    QCOMPARE(entriesAsText(LibraryEntry::fromListingReply(reply)), entries);
}

void TestCloud::listingKeepsEveryMember()
{
    const QString element =
        R"({"patchID": 7, "fileLocation": "lib/a.plist", "uploader": "bob", "rating": 4.5,
            "tags": ["warm", "pad"]})";
    const auto entries = LibraryEntry::fromListingReply("[" + element + "]");
    QCOMPARE(entries.size(), 1);
    // The entry keeps the whole JSON object, members it has no field for included.
    QCOMPARE(entries.first().object, QJsonDocument::fromJson(element.toUtf8()).object());
}

void TestCloud::downloadReplacesFile_data()
{
    // Uses a null QByteArray rather than an empty one, because isNull is what decides whether an
    // earlier file is written.
    QTest::addColumn<QByteArray>("earlier"); // null: no file yet

    QTest::newRow("over an earlier file") << QByteArray("earlier bytes");
    QTest::newRow("new file") << QByteArray();
}

void TestCloud::downloadReplacesFile()
{
    QFETCH(QByteArray, earlier);

    QTemporaryDir dir;
    const QString destination = dir.filePath(FileName);
    if (!earlier.isNull())
        QVERIFY(TestFiles::write(destination, earlier));
    FakeCloudServer server;
    QVERIFY(server.listen());
    server.setAnswer("/lib/My%20Synth.plist", FakeCloudServer::Answer::reply(validPlist()));
    CloudClient client(server.baseUrl());
    const auto entry =
        LibraryEntry::fromListingReply(R"([{"fileLocation": "lib/My Synth.plist"}])");

    QTest::ignoreMessage(QtInfoMsg, "downloadDidFinish");
    // value(0) gives a default entry if the listing failed to parse, so the test fails on the
    // outcome rather than crashing.
    QSignalSpy finished(client.download(entry.value(0), destination), &CloudDownload::finished);
    const DownloadOutcome outcome = waitFor(finished);
    QVERIFY(outcome.reported);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.error, QString());
    QCOMPARE(TestFiles::read(destination), validPlist());
    // After success the folder holds only the destination, so no temporary file is left beside it.
    QCOMPARE(folderEntries(dir.path()), QStringList{FileName});
}

void TestCloud::failedDownloadKeepsEarlierFile_data()
{
    QTest::addColumn<FakeCloudServer::Answer>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<qint64>("sizeCap");
    QTest::addColumn<QString>("reason"); // a part of the reason given

    using Answer = FakeCloudServer::Answer;
    // Pads the dictionary with 2048 'x' characters so the file exceeds the 1024-byte cap used in
    // the last row.
    const QByteArray tooLarge = validPlist().replace(
        "<dict>", "<dict><key>Pad</key><string>" + QByteArray(2048, 'x') + "</string>");
    // 5000 nested arrays, far past the 256-level limit named in the expected reason.
    const QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>D</key>" +
                            QByteArray("<array>").repeated(5000) +
                            QByteArray("</array>").repeated(5000) + "</dict></plist>";

    // A valid property list whose root is an array rather than a dictionary.
    const QByteArray array = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
                             "<string>1 Volume</string></array></plist>";
    // The other rows use the default cap so that only the last row trips the size check.
    const qint64 cap = CloudClient::DefaultDownloadSizeCap;

    QTest::newRow("not found") << Answer::reply("missing", 404) << false << cap << "404";
    QTest::newRow("error status with a plist body")
        << Answer::reply(validPlist(), 500) << false << cap << "500";
    // An empty reason matches any text, so this row only requires the error to be non-empty.
    QTest::newRow("dropped connection") << Answer::drop() << false << cap << "";
    QTest::newRow("stalled past the time-out") << Answer::stall() << false << cap << "time-out";
    QTest::newRow("cancelled") << Answer::stall() << true << cap << "cancelled";
    QTest::newRow("garbage") << Answer::reply(QByteArray("\x00\x01garbage", 9)) << false << cap
                             << "not a property list";
    QTest::newRow("empty body") << Answer::reply("") << false << cap << "empty";
    QTest::newRow("property list but no dictionary")
        << Answer::reply(array) << false << cap << "does not hold a dictionary";
    QTest::newRow("nested too deep")
        << Answer::reply(deep) << false << cap << "nested deeper than 256 levels";
    QTest::newRow("over the size cap")
        << Answer::reply(tooLarge) << false << qint64(1024) << "larger than 1 KiB";
}

void TestCloud::failedDownloadKeepsEarlierFile()
{
    QFETCH(FakeCloudServer::Answer, answer);
    QFETCH(bool, cancel);
    QFETCH(qint64, sizeCap);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString destination = dir.filePath(FileName);
    const QByteArray earlier = TestFiles::orderPlist({"9 Earlier"});
    QVERIFY(TestFiles::write(destination, earlier));
    FakeCloudServer server;
    QVERIFY(server.listen());
    server.setAnswer("/lib/synth.plist", answer);
    CloudClient client(server.baseUrl());
    client.setTransferTimeout(ShortTimeoutMs);
    client.setDownloadSizeCap(sizeCap);
    LibraryEntry entry;
    entry.fileLocation = "lib/synth.plist";
    const QString url = server.baseUrl() + "lib/synth.plist";

    // The warning must read "Download failed! Error - ", then non-blank text, then a space and the
    // exact URL at the end; ignoreMessage also fails the test if it never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Download failed! Error - \\S.* " +
                                                          QRegularExpression::escape(url) + "$"));
    // Created before the download starts, so the request's arrival cannot be missed.
    QSignalSpy arrived(&server, &FakeCloudServer::requestReceived);
    QPointer<CloudDownload> download = client.download(entry, destination);
    QSignalSpy finished(download.data(), &CloudDownload::finished);
    if (cancel) {
        QVERIFY(arrived.wait());
        download->cancel();
    }
    const DownloadOutcome outcome = waitFor(finished);
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.error.isEmpty());
    QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
    QCOMPARE(outcome.url, url);
    // The earlier file keeps its exact bytes and nothing else appears beside it, whichever way the
    // download failed.
    QCOMPARE(TestFiles::read(destination), earlier);
    QCOMPARE(folderEntries(dir.path()), QStringList{FileName});
}

void TestCloud::downloadOntoFolderFails()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(FileName);
    // Destination is a folder with something inside, so it cannot be replaced; the error must name
    // the path, and the folder and its contents must survive untouched.
    QVERIFY(TestFiles::makeDir(destination + "/inside"));
    FakeCloudServer server;
    QVERIFY(server.listen());
    server.setAnswer("/lib/synth.plist", FakeCloudServer::Answer::reply(validPlist()));
    CloudClient client(server.baseUrl());
    LibraryEntry entry;
    entry.fileLocation = "lib/synth.plist";

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Download failed! Error - "));
    QSignalSpy finished(client.download(entry, destination), &CloudDownload::finished);
    const DownloadOutcome outcome = waitFor(finished);
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(destination), qPrintable(outcome.error));
    QVERIFY(QFileInfo(destination).isDir());
    QCOMPARE(folderEntries(destination), QStringList{"inside"});
    QCOMPARE(folderEntries(dir.path()), QStringList{FileName});
}

void TestCloud::configuredBaseUrl_data()
{
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<QString>("baseUrl");

    // With nothing stored under "cloudBaseURL" the default is returned; a stored value comes back
    // unchanged.
    QTest::newRow("default") << QString() << "http://127.0.0.1:8080/";
    QTest::newRow("set") << "https://cloud.example.org/corvessa/"
                         << "https://cloud.example.org/corvessa/";
}

void TestCloud::configuredBaseUrl()
{
    QFETCH(QString, stored);
    QFETCH(QString, baseUrl);

    QTemporaryDir dir;
    // An INI file in a temporary folder keeps the test away from the user's real settings.
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    if (!stored.isNull())
        settings.setValue("cloudBaseURL", stored);
    QCOMPARE(CloudRequests::configuredBaseUrl(settings), baseUrl);
}

// QCoreApplication without GUI is enough here; the tests still need its event loop for the network
// traffic and the spies' waits.
QTEST_GUILESS_MAIN(TestCloud)
#include "tst_cloud.moc"
