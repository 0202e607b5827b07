/*
 * Drives the community server end to end, with one fresh server per test and per backend row.
 * init() builds a TestServer: a CommunityDatabase on its own SQLite file or PostgreSQL database, a
 * CloudService whose clock reads TestServer::now, and an HttpFrontEnd on a port the system picks.
 * Requests are built by CloudRequests and sent through QNetworkAccessManager, or written byte for
 * byte through RawConnection when a test needs a request no client would produce. Refusals are
 * judged by refusalProblem, and most refusal cases compare TestServer::dump() before and after to
 * show the database is unchanged. BinaryPlist and the XML helpers build the malformed and
 * oversized property lists that the upload checks are tested with.
 */
#include "cloud/CloudRequests.h"
#include "model/CloudProtocol.h"
#include "server/CloudService.h"
#include "server/CommunityDatabase.h"
#include "server/DatabaseLocation.h"
#include "server/HttpFrontEnd.h"
#include "server/PinDigest.h"
#include "server/ServerExchange.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// Every test runs against the community server in this process, reached
// over real HTTP on 127.0.0.1, once with an SQLite file and once with a
// PostgreSQL database (a fresh one per test, created in the cluster that
// MAPPER_POSTGRES_URL names; scripts/run-tests starts a throwaway one).

namespace {
// Milliseconds any single wait may take, whether for a reply, a connection or a close; on timeout
// the reply stays at status 0 or the waiting check fails.
constexpr int WaitMs = 30000;
// 1 MiB, the upload limit start() serves with; the body-size cases are built one byte past it, and
// nestedBombs restarts the service with four times as much.
constexpr qint64 DefaultMaxUpload = 1024 * 1024;
// Tags of the global data rows from initTestCase_data, compared in init() and TestServer::start to
// pick the backend.
const QString Sqlite = "sqlite";
const QString Postgres = "postgresql";
const char PostgresUrlVariable[] = "MAPPER_POSTGRES_URL";

// A small valid XML order list that includes a "-1" entry between named ones; sharedFile checks
// that the download returns exactly these bytes.
QByteArray validPlist()
{
    return TestFiles::orderPlist({"1 Volume", "2 Pan", "-1", "3 Cutoff"});
}

// Wraps one root element in the XML declaration and plist element, so a row states only the
// structure it varies.
QByteArray xmlPlist(const QByteArray &rootElement)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + rootElement +
           "\n</plist>\n";
}

// Fills `size` bytes from the last one backwards, shifting value right by 8 at each step; e.g.
// bigEndian(0x0102, 4) gives 00 00 01 02. Bits above size * 8 are dropped, so callers must keep
// values within range.
QByteArray bigEndian(quint64 value, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// A binary property list put together object by object, so a test can make
// objects share children or refer to themselves, as no writer would.
class BinaryPlist
{
public:
    // Index the next added object will get; it lets a caller name an object before adding it, as
    // binaryArrayHoldingItself does.
    int nextIndex() const { return int(m_objects.size()); }
    // The marker's count is the byte length of `ascii`, which equals the character count only for
    // ASCII input.
    int string(const QByteArray &ascii) { return add(marker(0x50, ascii.size()) + ascii); }
    // Each item is written as an object index of RefSize bytes. Indexes are not checked, so an
    // array may refer to itself, to a later object, or to one object many times.
    int array(const QList<int> &items)
    {
        QByteArray object = marker(0xA0, items.size());
        for (const int item : items)
            object += bigEndian(quint64(item), RefSize);
        return add(object);
    }
    // All key indexes are written first, then all value indexes, both in entry order.
    int dictionary(const QList<QPair<int, int>> &entries)
    {
        QByteArray object = marker(0xD0, entries.size());
        for (const auto &entry : entries)
            object += bigEndian(quint64(entry.first), RefSize);
        for (const auto &entry : entries)
            object += bigEndian(quint64(entry.second), RefSize);
        return add(object);
    }
    // Lays out the file as the "bplist00" header, the objects in index order, the offset table,
    // and then a 32-byte trailer. The trailer holds six zero bytes, the offset and reference
    // sizes, and then the object count, `top` and the table's position as 8-byte numbers. `top` is
    // the index of the root object.
    QByteArray bytes(int top) const
    {
        QByteArray out = "bplist00";
        QList<quint64> offsets;
        for (const QByteArray &object : m_objects) {
            // Offsets count from the start of the file, header included, so object 0 always sits
            // at 8.
            offsets << quint64(out.size());
            out += object;
        }
        const quint64 table = quint64(out.size());
        for (const quint64 offset : offsets)
            out += bigEndian(offset, OffsetSize);
        out += QByteArray(6, '\0') + char(OffsetSize) + char(RefSize) +
               bigEndian(quint64(m_objects.size()), 8) + bigEndian(quint64(top), 8) +
               bigEndian(table, 8);
        return out;
    }

private:
    // Two-byte references allow object indexes up to 65535, and four-byte offsets allow files up
    // to 4 GiB, far beyond what these tests build.
    static constexpr int RefSize = 2;
    static constexpr int OffsetSize = 4;
    // Appends the encoded object and returns its index, which is its position in m_objects.
    int add(const QByteArray &object)
    {
        m_objects << object;
        return int(m_objects.size()) - 1;
    }
    // The kind fills the high bits, and a count below 15 fills the low four; e.g. an array of two
    // items gives 0xA2. Larger counts set the low four bits to 0x0F, followed by a byte 0x11 and
    // the count in two bytes, so counts must stay below 65536.
    static QByteArray marker(int kind, qsizetype count)
    {
        if (count < 15)
            return QByteArray(1, char(kind | int(count)));
        return QByteArray(1, char(kind | 0x0F)) + char(0x11) + bigEndian(quint64(count), 2);
    }
    QList<QByteArray> m_objects;
};

// Builds a root dictionary whose one key, ControlSurfaceParameterOrder, holds an array of the
// entries as strings. Object 0 is the key, objects 1 to n are the entries, n + 1 is the array and
// n + 2 the dictionary, which becomes the root.
QByteArray binaryOrderPlist(const QList<QByteArray> &entries)
{
    BinaryPlist plist;
    const int key = plist.string("ControlSurfaceParameterOrder");
    QList<int> items;
    for (const QByteArray &entry : entries)
        items << plist.string(entry);
    const int list = plist.array(items);
    return plist.bytes(plist.dictionary({{key, list}}));
}

// 41 arrays, each holding the next one twice: a few hundred bytes that stand
// for 2^40 nodes once every shared child is copied out.
QByteArray binarySharedChildrenBomb()
{
    BinaryPlist plist;
    const int key = plist.string("ControlSurfaceParameterOrder");
    // Object 1 is the one string. Level 0 wraps it in an array that names it twice, and each later
    // level is an array naming the level below twice. Each level doubles the number of paths down
    // to the string while adding only one object, so with the key and the dictionary there are 44
    // objects in all.
    int inner = plist.string("1 Volume");
    for (int level = 0; level <= 40; ++level)
        inner = plist.array({inner, inner});
    return plist.bytes(plist.dictionary({{key, inner}}));
}

QByteArray binaryArrayHoldingItself()
{
    BinaryPlist plist;
    const int key = plist.string("ControlSurfaceParameterOrder");
    // nextIndex is read before array() runs, so the array's only item is its own index: key 0,
    // array 1 holding a reference to 1, dictionary 2.
    const int self = plist.nextIndex();
    plist.array({self});
    return plist.bytes(plist.dictionary({{key, self}}));
}

// Puts `depth` opening array tags, then as many closing ones, as the order key's value. Each level
// costs 15 bytes, so depth 100000 gives about 1.5 MB, more than DefaultMaxUpload; nestedBombs
// raises the limit for that.
QByteArray xmlNestedArrays(int depth)
{
    return xmlPlist("<dict><key>ControlSurfaceParameterOrder</key>" +
                    QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) +
                    "</dict>");
}

// The editor's upload form around `file`, as it goes out.
QByteArray formAround(const QByteArray &file)
{
    return CloudRequests::uploadBody(file);
}

// One HTTP reply, from Qt's client or read off a raw socket.
struct HttpReply
{
    int status = 0; // 0: no reply arrived
    QByteArray body;
    // Kept in arrival order with repeats, so a duplicated header stays visible; header() returns
    // the first one whose name matches case-insensitively, or an empty array when none does.
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return header.second;
        }
        return {};
    }
    // Decoded by CloudRequests::replyText, so text checks and isLoginAccepted see the same string.
    QString text() const { return CloudRequests::replyText(body); }
};

// The whole replies at the start of `bytes`, read by their Content-Length.
QList<HttpReply> repliesIn(const QByteArray &bytes)
{
    // Parses back-to-back HTTP responses. For each one it finds the blank line that ends the head,
    // reads the status from the second word of the first line, collects "Name: value" lines, and
    // takes exactly Content-Length bytes as the body. It stops at the first reply whose head or
    // body has not fully arrived, so a stream still coming in yields only the replies completed so
    // far.
    QList<HttpReply> replies;
    qsizetype at = 0;
    while (true) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return replies;
        // Splitting on '\n' leaves a '\r' at the end of each header line; trimmed() below removes
        // it.
        const QList<QByteArray> lines = bytes.mid(at, headEnd - at).split('\n');
        HttpReply reply;
        // E.g. "HTTP/1.1 404 Not Found" gives 404; a line without a numeric second word gives 0.
        reply.status = lines.value(0).split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                reply.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // A missing Content-Length reads as 0, so such a reply ends right after its head.
        const qsizetype length = reply.header("Content-Length").toLongLong();
        const qsizetype bodyStart = headEnd + 4;
        if (bytes.size() - bodyStart < length)
            return replies;
        reply.body = bytes.mid(bodyStart, length);
        replies << reply;
        // The next reply starts right after this body, which is how pipelined replies are split
        // apart.
        at = bodyStart + length;
    }
}

// The problem with a reply that should turn a request down with a text for
// the user; empty when it does.
QString refusalProblem(const HttpReply &reply)
{
    // Anything outside 400 to 599 is not a refusal; the message carries the status and body to
    // show what came instead.
    if (reply.status < 400 || reply.status > 599)
        return QStringLiteral("status %1, body \"%2\"").arg(reply.status).arg(reply.text());
    // startsWith allows a charset parameter after text/plain.
    if (!reply.header("Content-Type").startsWith("text/plain"))
        return QStringLiteral("Content-Type %1")
            .arg(QString::fromLatin1(reply.header("Content-Type")));
    if (reply.text().trimmed().isEmpty())
        return QStringLiteral("no readable text (status %1)").arg(reply.status);
    // A body the client would read as a successful log-in fails the check whatever its status, so
    // a refusal can never be mistaken for a log-in.
    if (CloudRequests::isLoginAccepted(reply.text()))
        return QStringLiteral("the log-in reply");
    return {};
}

// The six-digit PINs in a text.
QStringList pinsIn(const QString &text)
{
    // The lookbehind and lookahead keep out digits that belong to a longer number; e.g. "PIN
    // 123456." yields 123456, while "1234567" yields nothing.
    static const QRegularExpression pin(QStringLiteral("(?<!\\d)\\d{6}(?!\\d)"));
    QStringList pins;
    for (auto match = pin.globalMatch(text); match.hasNext();)
        pins << match.next().captured();
    return pins;
}

// Whether `text` holds `number` as a whole number.
bool holdsNumber(const QString &text, qint64 number)
{
    // Same digit boundaries as pinsIn; e.g. id 12 is found in "stored as 12" but not in "stored as
    // 123".
    return text.contains(QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(number)));
}

// A session's cookie, "name=value", as a Set-Cookie header hands it out.
QByteArray cookieOf(const HttpReply &reply)
{
    // Keeps what comes before the first ';' and drops attributes such as Path. The result is empty
    // when no Set-Cookie came, which tests use to show that no session was issued.
    return reply.header("Set-Cookie").split(';').value(0).trimmed();
}

// Builds a Cookie value under the service's session cookie name around any token, for made-up or
// hostile sessions.
QByteArray sessionCookie(const QByteArray &token)
{
    return QByteArray(CloudService::SessionCookie) + '=' + token;
}

// A community server over a fresh database of its own, listening on an
// ephemeral port of 127.0.0.1; `now` is its clock.
class TestServer
{
public:
    // m_admin names the PostgreSQL connection that initTestCase opened; it is used only to create
    // and drop this server's database.
    explicit TestServer(QString adminConnection) : m_admin(std::move(adminConnection)) {}
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;
    // Tears down in reverse order of use. The front end's handler calls the service, and the
    // service was built on *m_database, so each goes before what it uses. The PostgreSQL database
    // is dropped last, once the object that opened it is gone, since PostgreSQL will not drop a
    // database that still has connections.
    ~TestServer()
    {
        m_front.reset();
        m_service.reset();
        m_database.reset();
        if (!m_postgresDatabase.isEmpty()) {
            QSqlQuery drop(QSqlDatabase::database(m_admin));
            // A failed drop only warns, because a destructor cannot fail the test; the next test
            // uses a new random name anyway.
            if (!drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_postgresDatabase)))
                qWarning("cannot drop %s: %s", qPrintable(m_postgresDatabase),
                         qPrintable(drop.lastError().text()));
        }
    }

    // Opens a fresh database of the backend and serves it; an error text or "".
    QString start(const QString &backend, const std::optional<DatabaseLocation> &postgres)
    {
        // Qt keeps connection names per process, so every start registers a new name, such as
        // community-1 and then community-2, instead of reusing one that an earlier server may
        // still hold.
        static int serial = 0;
        m_connection = QStringLiteral("community-%1").arg(++serial);
        DatabaseLocation location;
        if (backend == Sqlite) {
            // The SQLite file lives in m_folder, which is removed together with the server.
            if (!m_folder.isValid())
                return QStringLiteral("no temporary folder");
            location.sqlitePath = m_folder.filePath(QStringLiteral("community.sqlite"));
        } else {
            location = *postgres;
            // The name is "t_" plus the 64-bit random value as 16 lowercase hex digits,
            // zero-padded. It goes into CREATE DATABASE unquoted, which works because it holds
            // only lowercase letters, digits and '_'.
            const QString name = QStringLiteral("t_%1").arg(
                QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            QSqlQuery create(QSqlDatabase::database(m_admin));
            if (!create.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
                return QStringLiteral("cannot create a database: ") + create.lastError().text();
            // Recorded only after CREATE succeeded, so the destructor drops only a database that
            // exists.
            m_postgresDatabase = name;
            location.database = name;
        }
        QString error;
        std::optional<CommunityDatabase> opened =
            CommunityDatabase::open(location, m_connection, &error);
        // A database that fails to open returns its error, and init() then fails the test with it.
        if (!opened)
            return error;
        m_database.emplace(std::move(*opened));
        return serve(DefaultMaxUpload);
    }

    // (Re)starts the service and its HTTP side with this upload limit.
    QString serve(qint64 maxUploadBytes)
    {
        // The old front end goes first, because its handler holds a raw pointer to the old
        // service, which the assignment below replaces. The clock lambda reads `now` on every
        // call, so tests move time by assigning to it between requests. Port 0 lets the system
        // choose; listenOn reports 0 on failure, and then the error text is returned.
        m_front.reset();
        CloudService::Settings settings;
        settings.maxUploadBytes = maxUploadBytes;
        m_service = std::make_unique<CloudService>(*m_database, settings, [this] { return now; });
        CloudService *service = m_service.get();
        m_front = std::make_unique<HttpFrontEnd>(
            [service](const ServerRequest &request) { return service->handle(request); },
            maxUploadBytes);
        m_front->setLogging(false);
        QString error;
        m_port = m_front->listenOn(QHostAddress::LocalHost, 0, &error);
        return m_port == 0 ? error : QString();
    }

    quint16 port() const { return m_port; }
    // Ends in '/', so CloudRequests can append script names and file paths directly.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    // Every row of every table, in a stable order: equal dumps, equal data.
    QString dump() const
    {
        // `false` asks for the existing connection without opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QStringList tables = db.tables(QSql::Tables);
        tables.sort();
        QString text;
        for (const QString &table : std::as_const(tables)) {
            QSqlQuery query(db);
            // escapeIdentifier quotes the table name the way the current driver needs.
            if (!query.exec(QStringLiteral("SELECT * FROM ") +
                            db.driver()->escapeIdentifier(table, QSqlDriver::TableName)))
                return QStringLiteral("cannot read %1: %2").arg(table, query.lastError().text());
            QStringList rows;
            while (query.next()) {
                QStringList values;
                const QSqlRecord record = query.record();
                for (int i = 0; i < record.count(); ++i) {
                    const QVariant value = query.value(i);
                    // NULL is printed as the word, so it differs from an empty string, and byte
                    // arrays are printed as hex, so binary values compare exactly.
                    const QString shown = value.isNull() ? QStringLiteral("NULL")
                                          : value.typeId() == QMetaType::QByteArray
                                              ? QString::fromLatin1(value.toByteArray().toHex())
                                              : value.toString();
                    values << record.fieldName(i) + QLatin1Char('=') + shown;
                }
                rows << values.join(QStringLiteral(", "));
            }
            // Rows are sorted as text because neither backend promises a row order without ORDER
            // BY. Sorted table names and sorted rows make equal data give equal text.
            rows.sort();
            text += table + QStringLiteral(":\n  ") + rows.join(QStringLiteral("\n  ")) +
                    QLatin1Char('\n');
        }
        return text;
    }

    // An account put straight into the database. Its PIN digest takes one
    // round, so a test that needs accounts but is not about making them does
    // not spend its time on key stretching; the log-in reads the rounds stored.
    bool addUser(const QString &name, const QString &pin)
    {
        // Returns false unless createUser reports Done, e.g. when the name already exists. The
        // address is fixed, and the creation time is the server's `now`.
        return m_database->createUser(name, QStringLiteral("someone@example.com"),
                                      PinDigest::digest(pin, 1),
                                      now) == CommunityDatabase::Outcome::Done;
    }

    QStringList tables() const
    {
        return QSqlDatabase::database(m_connection, false).tables(QSql::Tables);
    }

    // The current time cut to whole seconds in UTC. A time the server stores and hands back as ISO
    // text, such as the listing's "uploaded" field, then compares equal to it.
    QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

private:
    QString m_admin;
    // Holds the SQLite file and stays valid for the server's whole life.
    QTemporaryDir m_folder;
    QString m_connection;
    // Empty for SQLite, so the destructor issues no DROP.
    QString m_postgresDatabase;
    // Empty until start() opens a database; serve() relies on start() having set it.
    std::optional<CommunityDatabase> m_database;
    std::unique_ptr<CloudService> m_service;
    std::unique_ptr<HttpFrontEnd> m_front;
    // 0 until listenOn succeeds.
    quint16 m_port = 0;
};

// A connection of its own to the server, for bytes no HTTP client would send.
class RawConnection
{
public:
    // Everything the socket reads is appended to m_received, and replies are parsed from the whole
    // buffer each time, so bytes from earlier reads are never lost. LowDelayOption turns off
    // Nagle's algorithm, so each small piece leaves at once.
    explicit RawConnection(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket,
                         [this] { m_received += m_socket.readAll(); });
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected()
    {
        // Spins the event loop until the socket is connected or WaitMs passes.
        return QTest::qWaitFor(
            [this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, WaitMs);
    }
    // Sends the bytes in pieces of `piece` bytes (all at once for 0), letting
    // the server read each piece before the next goes out.
    void send(const QByteArray &bytes, int piece = 0)
    {
        if (piece <= 0) {
            m_socket.write(bytes);
            m_socket.flush();
            return;
        }
        // A last piece shorter than `piece` is sent as it is; e.g. 10 bytes in pieces of 7 go out
        // as 7 and then 3.
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            m_socket.write(bytes.mid(at, piece));
            m_socket.flush();
            QCoreApplication::processEvents();
        }
    }
    // The first `count` replies, or those that came before the server closed.
    QList<HttpReply> replies(int count)
    {
        (void)QTest::qWaitFor(
            [&] {
                // The wait's result is ignored: on timeout the caller gets whatever complete
                // replies arrived, and its own count checks fail.
                return repliesIn(m_received).size() >= count ||
                       m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            WaitMs);
        return repliesIn(m_received);
    }
    // An empty HttpReply, with status 0, when no complete reply arrived.
    HttpReply reply() { return replies(1).value(0); }
    // Waits for the socket to become unconnected; this class never closes it itself, so only the
    // server can cause that.
    bool closedByServer()
    {
        return QTest::qWaitFor(
            [this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, WaitMs);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

QByteArray rawRequest(const QByteArray &method, const QByteArray &target, quint16 port,
                      const QByteArray &headers = {}, const QByteArray &body = {})
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

// An account as a test uses it: the name, the PIN it logs in with, and the "name=value" session
// cookie that log-in handed out.
struct Account
{
    QString name;
    QString pin;
    QByteArray cookie;
};

// One log-in attempt of a sequence, at a time after the first.
struct Attempt
{
    // Wrong sends "000000", which matches none of the PINs addAccount hands out; OtherUsers sends
    // the other account's PIN; Empty sends an empty PIN.
    enum class Pin { Right, Wrong, OtherUsers, Empty };
    // Wrong expects 403 and Paused expects 429. NotAccepted asks only for a refusal; it marks the
    // attempt that brings on the pause, whose status the tests leave open.
    enum class Expect { Accepted, Wrong, Paused, NotAccepted };
    QString name;
    Pin pin;
    // Seconds after the first attempt, not after the previous one; the server's clock is set to
    // start plus this before the attempt.
    int atSecond;
    Expect expect;
};
using Attempts = QList<Attempt>;

// Values that would change a statement if they were pasted into its text.
QList<QPair<const char *, QString>> sqlMetacharacters()
{
    // The labels double as data row tags in sqlMetacharactersAreKeptAsText_data.
    return {
        {"quote, drop table", "'; DROP TABLE users; --"},
        {"quote, or true", "' OR '1'='1"},
        {"double quote, or true", "\" OR 1=1 --"},
        {"backslashes", "\\'; DROP TABLE patches; --\\\\"},
        {"percent sign", "%00"},
        {"like wildcards", "%_%"},
        {"second statement", "1; DELETE FROM sessions"},
    };
}
} // namespace

// Registers the list type so QTest can use it as a data column in logIn_data.
Q_DECLARE_METATYPE(Attempts)

class TestServerEndpoints : public QObject
{
    Q_OBJECT
private slots:
    // Global data: every test function runs once per row, first with SQLite, then with PostgreSQL.
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void createAccount_data();
    void createAccount();
    void logIn_data();
    void logIn();
    void upload_data();
    void upload();
    void listing_data();
    void listing();
    void downloadRegistration_data();
    void downloadRegistration();
    void sharedFile_data();
    void sharedFile();
    void methodsAndPaths_data();
    void methodsAndPaths();

    void sqlMetacharactersChangeNothing_data();
    void sqlMetacharactersChangeNothing();
    void sqlMetacharactersAreKeptAsText_data();
    void sqlMetacharactersAreKeptAsText();
    void malformedUploadForms_data();
    void malformedUploadForms();
    void requestHeadsRefusedBeforeTheBody_data();
    void requestHeadsRefusedBeforeTheBody();
    void nestedBombs_data();
    void nestedBombs();
    void unreadableQueryValues_data();
    void unreadableQueryValues();
    void requestsOnOneConnection_data();
    void requestsOnOneConnection();

private:
    // Blocking helpers: each returns an HttpReply with status 0 when nothing arrived within
    // WaitMs.
    HttpReply send(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                   const QByteArray &contentType = {}, const QByteArray &cookie = {});
    HttpReply send(const CloudRequest &request, const QByteArray &cookie = {});
    HttpReply rawExchange(const QByteArray &bytes);
    QString base() const { return m_server->baseUrl(); }
    // An account made through checkuserexists.php, logged in.
    bool createAccount(const QString &name, Account *account);
    // An account put into the database, logged in through checkuser.php.
    bool addAccount(const QString &name, Account *account);
    bool share(const Account &who, const QString &plugin, const QString &comments,
               const QByteArray &file, qint64 *id);
    QJsonArray listingOf(const QString &plugin);
    // alice, logged in, with one mapping shared for "Synth".
    bool aliceWithOneShare(Account *alice, qint64 *id = nullptr);

    // Set only when MAPPER_POSTGRES_URL parses; without it, init() skips the PostgreSQL rows.
    std::optional<DatabaseLocation> m_postgres;
    // Name of the admin connection, which TestServer uses to create and drop each test's database.
    QString m_admin = QStringLiteral("postgres-admin");
    // Created in init() and destroyed in cleanup(), so each test function and data row gets a new
    // server.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Counts the accounts addAccount made in the current test, so each gets a different PIN; reset
    // in init().
    int m_accounts = 0;
};

void TestServerEndpoints::initTestCase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << Sqlite;
    QTest::newRow("postgresql") << Postgres;
}

// The SQLite driver is required. The PostgreSQL checks run only when the variable is set: the URL
// must then parse as a PostgreSQL location, and the admin connection to the database the URL names
// must open.
void TestServerEndpoints::initTestCase()
{
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    const QString url = qEnvironmentVariable(PostgresUrlVariable);
    if (url.isEmpty())
        return;
    // A cluster that was named but cannot be reached fails the run.
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    QString error;
    m_postgres = DatabaseLocation::parse(url, &error);
    QVERIFY2(m_postgres, qPrintable(QStringLiteral("%1: %2").arg(url, error)));
    QVERIFY(m_postgres->kind == DatabaseLocation::Kind::Postgres);
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_admin);
    admin.setUserName(m_postgres->user);
    admin.setHostName(m_postgres->host);
    admin.setPort(m_postgres->port);
    admin.setDatabaseName(m_postgres->database);
    admin.setConnectOptions(m_postgres->connectOptions);
    QVERIFY2(admin.open(), qPrintable(url + QStringLiteral(": ") + admin.lastError().text()));
}

// Runs once after all rows; the admin connection outlives every TestServer, since each needs it to
// drop its database.
void TestServerEndpoints::cleanupTestCase()
{
    QSqlDatabase::database(m_admin, false).close();
    QSqlDatabase::removeDatabase(m_admin);
}

void TestServerEndpoints::init()
{
    QFETCH_GLOBAL(QString, backend);
    // A PostgreSQL row with no cluster to use is skipped rather than failed.
    if (backend == Postgres && !m_postgres)
        QSKIP("MAPPER_POSTGRES_URL is not set, so there is no PostgreSQL to test against; "
              "scripts/run-tests (make test) starts a throwaway cluster and sets it");
    // A new network manager and a new server for each test, so no connection, cookie or row
    // carries over; m_accounts restarts, so PINs are handed out from the first one again.
    m_network = std::make_unique<QNetworkAccessManager>();
    m_accounts = 0;
    m_server = std::make_unique<TestServer>(m_admin);
    const QString error = m_server->start(backend, m_postgres);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestServerEndpoints::cleanup()
{
    m_server.reset();
    m_network.reset();
}

// Sends any method with sendCustomRequest and blocks until the reply finishes or WaitMs passes.
// Status stays 0 when nothing arrived, and a warning names the error. For an HTTP error status,
// QNetworkReply still gives the body and headers, which the refusal checks need.
HttpReply TestServerEndpoints::send(const QByteArray &method, const QUrl &url,
                                    const QByteArray &body, const QByteArray &contentType,
                                    const QByteArray &cookie)
{
    QNetworkRequest request(url);
    // Cookies go exactly where a test puts them.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    HttpReply result;
    // isFinished covers a reply that finished before the spy could see its signal.
    if (reply->isFinished() || finished.wait(WaitMs)) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        for (const auto &header : reply->rawHeaderPairs())
            result.headers.append({header.first, header.second});
        if (result.status == 0)
            qWarning("no reply from %s: %s", url.toEncoded().constData(),
                     qPrintable(reply->errorString()));
    }
    // deleteLater frees the reply the next time the event loop runs, after its contents were
    // copied into result.
    reply->deleteLater();
    return result;
}

// CloudRequests are always sent as POST, with their own body and content type.
HttpReply TestServerEndpoints::send(const CloudRequest &request, const QByteArray &cookie)
{
    return send("POST", request.url, request.body, request.contentType, cookie);
}

// Opens a fresh connection for each exchange; status is 0 if it cannot connect or if no whole
// reply comes.
HttpReply TestServerEndpoints::rawExchange(const QByteArray &bytes)
{
    RawConnection connection(m_server->port());
    if (!connection.connected())
        return {};
    connection.send(bytes);
    return connection.reply();
}

// The sign-up reply must be 200 and hold exactly one six-digit number, which is taken as the PIN;
// that PIN must then log in and yield a session cookie. Unlike addAccount, this goes through
// checkuserexists.php, so the name also passes the server's sign-up checks.
bool TestServerEndpoints::createAccount(const QString &name, Account *account)
{
    const HttpReply created =
        send(CloudRequests::checkUserExists(base(), name, QStringLiteral("someone@example.com")));
    const QStringList pins = pinsIn(created.text());
    if (created.status != 200 || pins.size() != 1) {
        qWarning("creating %s: %d %s", qPrintable(name), created.status,
                 qPrintable(created.text()));
        return false;
    }
    const HttpReply login = send(CloudRequests::checkUser(base(), name, pins.first()));
    if (!CloudRequests::isLoginAccepted(login.text()) || cookieOf(login).isEmpty()) {
        qWarning("logging in %s: %d %s", qPrintable(name), login.status, qPrintable(login.text()));
        return false;
    }
    *account = {name, pins.first(), cookieOf(login)};
    return true;
}

bool TestServerEndpoints::addAccount(const QString &name, Account *account)
{
    // A different PIN for each account of a test.
    static const QStringList pins = {"246810", "135797", "975310", "864202"};
    // Cycles through the four PINs: the first account of a test gets 246810 and the second 135797,
    // so alice and bob never share one, which logIn's "another user's PIN" row needs.
    const QString pin = pins.at(m_accounts++ % pins.size());
    // The account is written straight into the database with a one-round digest, then logged in
    // over HTTP to get its cookie.
    if (!m_server->addUser(name, pin)) {
        qWarning("cannot add %s", qPrintable(name));
        return false;
    }
    const HttpReply login = send(CloudRequests::checkUser(base(), name, pin));
    if (!CloudRequests::isLoginAccepted(login.text()) || cookieOf(login).isEmpty()) {
        qWarning("logging in %s: %d %s", qPrintable(name), login.status, qPrintable(login.text()));
        return false;
    }
    *account = {name, pin, cookieOf(login)};
    return true;
}

QJsonArray TestServerEndpoints::listingOf(const QString &plugin)
{
    const HttpReply reply = send(CloudRequests::listing(base(), plugin));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    // On a failed or non-array reply it warns and returns what QJsonDocument gives, which is an
    // empty array.
    if (reply.status != 200 || !document.isArray())
        qWarning("listing %s: %d %s", qPrintable(plugin), reply.status, reply.body.constData());
    return document.array();
}

// Counts as shared only if the upload returns 200 and the plug-in's listing is non-empty
// afterwards. The id comes from the first listing entry, which is the newest share, as the listing
// test checks.
bool TestServerEndpoints::share(const Account &who, const QString &plugin, const QString &comments,
                                const QByteArray &file, qint64 *id)
{
    const HttpReply reply =
        send(CloudRequests::upload(base(), who.name, plugin, comments, file), who.cookie);
    const QJsonArray entries = listingOf(plugin);
    if (reply.status != 200 || entries.isEmpty()) {
        qWarning("sharing for %s: %d %s", qPrintable(plugin), reply.status,
                 qPrintable(reply.text()));
        return false;
    }
    if (id)
        *id = entries.first().toObject().value(QStringLiteral("patchID")).toInteger();
    return true;
}

// Adds alice through addAccount and shares validPlist() for "Synth" with the comments "Warm pads";
// `id`, if given, receives its patch id.
bool TestServerEndpoints::aliceWithOneShare(Account *alice, qint64 *id)
{
    return addAccount(QStringLiteral("alice"), alice) &&
           share(*alice, QStringLiteral("Synth"), QStringLiteral("Warm pads"), validPlist(), id);
}

// ---------------------------------------------------------------------------
// checkuserexists.php

void TestServerEndpoints::createAccount_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("created");
    const auto row = [](const char *tag, const QString &name, const QString &email, bool created) {
        QTest::newRow(tag) << name << email << created;
    };
    const QString ada = QStringLiteral("ada@example.com");
    // Boundary rows are built from CloudService's own limits: a name of exactly MaxUserNameLength
    // characters must pass, and one character more must fail.
    const int longest = CloudService::MaxUserNameLength;

    row("plain name", "Ada", ada, true);
    row("spaces, accents and symbols inside", "Zoë van der Berg ✓", ada, true);
    row("name at the length limit", QString(longest, QLatin1Char('n')), ada, true);
    row("empty name", "", ada, false);
    row("blank name", "   ", ada, false);
    row("over-long name", QString(longest + 1, QLatin1Char('n')), ada, false);
    row("leading space", " Ada", ada, false);
    row("line break", "Ada\nLovelace", ada, false);
    row("tab", "Ada\tL", ada, false);
    // Built with QChar(0), because a NUL inside a plain string literal would end the string there.
    row("NUL character", QStringLiteral("Ada") + QChar(0), ada, false);
    row("right-to-left override", QStringLiteral("Ada") + QChar(0x202E) + QStringLiteral("x"), ada,
        false);
    // NOONEHERE is the user name the upload rows send when nobody is logged in.
    row("reserved NOONEHERE", "NOONEHERE", ada, false);
    // createAccount() adds alice before each row, so this name is taken.
    row("name taken", "alice", ada, false);
    row("address without @", "Ada", "ada.example.com", false);
    row("empty address", "Ada", "", false);
    row("address ending in @", "Ada", "ada@", false);
    row("address with a header after a line break", "Ada", "ada@example.com\nBcc: all@example.com",
        false);
    row("address that reads as an option", "Ada", "-oQ/tmp/x@example.com", false);
    // The part before '@' alone is MaxEmailLength characters long, so the whole address is longer
    // than that.
    row("over-long address", "Ada",
        QString(CloudService::MaxEmailLength, QLatin1Char('a')) + QStringLiteral("@example.com"),
        false);
}

// alice exists before every row, so "name taken" collides with her, and each refusal is also shown
// to leave her able to log in with her own PIN.
void TestServerEndpoints::createAccount()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, created);

    Account alice;
    QVERIFY(addAccount(QStringLiteral("alice"), &alice));
    // Snapshot used to show that a refused sign-up stored nothing.
    const QString before = m_server->dump();

    const HttpReply reply = send(CloudRequests::checkUserExists(base(), name, email));
    const QStringList pins = pinsIn(reply.text());
    if (!created) {
        const QString problem = refusalProblem(reply);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(pins.isEmpty(), qPrintable(reply.text()));
        QCOMPARE(m_server->dump(), before);
        // The taken name still logs in with its own PIN only.
        QVERIFY(CloudRequests::isLoginAccepted(
            send(CloudRequests::checkUser(base(), alice.name, alice.pin)).text()));
        return;
    }
    QCOMPARE(reply.status, 200);
    QCOMPARE(pins.size(), 1);
    // The PIN in the reply is the account's: it logs in, and nothing else does.
    QCOMPARE(send(CloudRequests::checkUser(base(), name, pins.first())).text(),
             QString::fromLatin1(CloudProtocol::LoginAccepted));
    // The next six-digit number, wrapping at a million: 123456 gives 123457, and 999999 gives
    // 000000. Because it differs from the PIN, it must not log in.
    const QString otherPin =
        QStringLiteral("%1").arg((pins.first().toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
    QVERIFY(!CloudRequests::isLoginAccepted(
        send(CloudRequests::checkUser(base(), name, otherPin)).text()));
    // The PIN itself is not what the database keeps (digests show as hex).
    QVERIFY(!m_server->dump().contains(
        QRegularExpression(QStringLiteral("(?<![0-9a-f])%1(?![0-9a-f])").arg(pins.first()))));
    // A second account of the same name is refused.
    const HttpReply again = send(CloudRequests::checkUserExists(base(), name, email));
    QVERIFY2(refusalProblem(again).isEmpty(), qPrintable(refusalProblem(again)));
}

// ---------------------------------------------------------------------------
// checkuser.php

void TestServerEndpoints::logIn_data()
{
    using P = Attempt::Pin;
    using E = Attempt::Expect;
    const QString a = QStringLiteral("alice");
    const QString b = QStringLiteral("bob");
    // One wrong PIN for alice at second 0; most rows repeat it.
    const Attempt wrong{a, P::Wrong, 0, E::Wrong};
    QTest::addColumn<Attempts>("attempts");

    QTest::newRow("right PIN") << Attempts{{a, P::Right, 0, E::Accepted}};
    QTest::newRow("wrong PIN") << Attempts{wrong};
    QTest::newRow("another user's PIN") << Attempts{{a, P::OtherUsers, 0, E::Wrong}};
    QTest::newRow("empty PIN") << Attempts{{a, P::Empty, 0, E::Wrong}};
    QTest::newRow("unknown name") << Attempts{{QStringLiteral("carol"), P::Right, 0, E::Wrong}};
    QTest::newRow("name in another case")
        << Attempts{{QStringLiteral("Alice"), P::Right, 0, E::Wrong}};
    // Four wrong PINs are refused as wrong. The fifth brings on the pause, and from then on even
    // the right PIN gets 429.
    QTest::newRow("five wrong PINs pause the name, even for the right PIN") << Attempts{
        wrong, wrong, wrong, wrong, {a, P::Wrong, 0, E::NotAccepted}, {a, P::Right, 0, E::Paused}};
    // The pause counts from the fifth failure at second 0. It still holds at 840 s and at 899 s
    // and is lifted at exactly 900 s, so 15 minutes is the inclusive end.
    QTest::newRow("the pause ends after 15 minutes")
        << Attempts{wrong,
                    wrong,
                    wrong,
                    wrong,
                    {a, P::Wrong, 0, E::NotAccepted},
                    {a, P::Right, 14 * 60, E::Paused},
                    {a, P::Right, 15 * 60 - 1, E::Paused},
                    {a, P::Right, 15 * 60, E::Accepted}};
    // Wrong PINs at 300 s and 600 s fall inside the pause and are refused as paused. The right PIN
    // at 900 s is accepted, so they did not push the end back.
    QTest::newRow("wrong PINs during the pause do not lengthen it")
        << Attempts{wrong,
                    wrong,
                    wrong,
                    wrong,
                    {a, P::Wrong, 0, E::NotAccepted},
                    {a, P::Wrong, 5 * 60, E::Paused},
                    {a, P::Wrong, 10 * 60, E::Paused},
                    {a, P::Right, 15 * 60, E::Accepted}};
    // Failures come at 0, 240, 480, 720 and 901 s. When the fifth arrives, the one at 0 is more
    // than 15 minutes old, so only four count, and neither that attempt nor the right PIN straight
    // after it is paused.
    QTest::newRow("failures spread over more than 15 minutes do not pause")
        << Attempts{wrong,
                    {a, P::Wrong, 4 * 60, E::Wrong},
                    {a, P::Wrong, 8 * 60, E::Wrong},
                    {a, P::Wrong, 12 * 60, E::Wrong},
                    {a, P::Wrong, 15 * 60 + 1, E::Wrong},
                    {a, P::Right, 15 * 60 + 1, E::Accepted}};
    // Four failures, a right PIN, four more failures, then a right PIN: both log-ins succeed, so
    // the count restarts at each success rather than reaching eight.
    QTest::newRow("a right PIN forgives earlier failures")
        << Attempts{wrong, wrong, wrong, wrong, {a, P::Right, 0, E::Accepted},
                    wrong, wrong, wrong, wrong, {a, P::Right, 0, E::Accepted}};
    QTest::newRow("a paused name does not pause another")
        << Attempts{wrong,
                    wrong,
                    wrong,
                    wrong,
                    {a, P::Wrong, 0, E::NotAccepted},
                    {b, P::Right, 0, E::Accepted},
                    {a, P::Right, 0, E::Paused}};
    // There are five failures in all, but only three are alice's, so her right PIN is accepted.
    QTest::newRow("failures for another name do not count")
        << Attempts{{b, P::Wrong, 0, E::Wrong},   {b, P::Wrong, 0, E::Wrong}, wrong, wrong, wrong,
                    {a, P::Right, 0, E::Accepted}};
}

// alice and bob exist for every row; each attempt picks its PIN, sets the clock, and checks the
// reply against the expected outcome.
void TestServerEndpoints::logIn()
{
    QFETCH(Attempts, attempts);

    Account alice, bob;
    QVERIFY(addAccount(QStringLiteral("alice"), &alice));
    QVERIFY(addAccount(QStringLiteral("bob"), &bob));
    const QDateTime start = m_server->now;
    for (int i = 0; i < attempts.size(); ++i) {
        const Attempt &attempt = attempts.at(i);
        // Any name other than bob, including "carol" and "Alice", uses alice's PINs, so "unknown
        // name" sends alice's right PIN under a name that has no account.
        const Account &account = attempt.name == bob.name ? bob : alice;
        const Account &other = attempt.name == bob.name ? alice : bob;
        QString pin;
        switch (attempt.pin) {
        case Attempt::Pin::Right:
            pin = account.pin;
            break;
        case Attempt::Pin::Wrong:
            pin = QStringLiteral("000000");
            break;
        case Attempt::Pin::OtherUsers:
            pin = other.pin;
            break;
        case Attempt::Pin::Empty:
            break;
        }
        // Times are set from `start`, not added up, so each attempt's atSecond is absolute.
        m_server->now = start.addSecs(attempt.atSecond);
        const HttpReply reply = send(CloudRequests::checkUser(base(), attempt.name, pin));
        const QString where =
            QStringLiteral("attempt %1: %2 \"%3\"").arg(i + 1).arg(reply.status).arg(reply.text());
        switch (attempt.expect) {
        case Attempt::Expect::Accepted:
            QCOMPARE(reply.status, 200);
            // The body must be exactly the accepted text, not merely contain it.
            QCOMPARE(reply.body, QByteArray(CloudProtocol::LoginAccepted));
            QVERIFY2(cookieOf(reply).startsWith(QByteArray(CloudService::SessionCookie) + '='),
                     qPrintable(where));
            break;
        case Attempt::Expect::Wrong:
            QVERIFY2(reply.status == 403 && refusalProblem(reply).isEmpty(), qPrintable(where));
            break;
        case Attempt::Expect::Paused:
            QVERIFY2(reply.status == 429 && refusalProblem(reply).isEmpty(), qPrintable(where));
            QVERIFY2(reply.text().contains(QStringLiteral("minute")), qPrintable(where));
            break;
        case Attempt::Expect::NotAccepted:
            QVERIFY2(refusalProblem(reply).isEmpty(), qPrintable(where));
            break;
        }
        // No refused attempt may hand out a session cookie.
        if (attempt.expect != Attempt::Expect::Accepted)
            QVERIFY2(cookieOf(reply).isEmpty(), qPrintable(where));
    }
}

// ---------------------------------------------------------------------------
// vx_upload.php

void TestServerEndpoints::upload_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("session"); // whose session cookie goes along
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("daysLater");    // after the log-in
    QTest::addColumn<QString>("mentions"); // a refusal's text says this
    // The trailing arguments default to the same day and no required text. An empty `mentions`
    // matches any refusal, since every text contains the empty string.
    const auto row = [](const char *tag, const QString &user, const QString &plugin,
                        const QString &comments, const QString &session, const QByteArray &file,
                        bool stored, int daysLater = 0, const QString &mentions = {}) {
        QTest::newRow(tag) << user << plugin << comments << session << file << stored << daysLater
                           << mentions;
    };
    const QString a = QStringLiteral("alice");
    const QString synth = QStringLiteral("Synth");
    const QString words = QStringLiteral("Warm pads");
    const QByteArray plist = validPlist();
    const int longest = CloudService::MaxCommentsLength;

    row("XML file", a, synth, words, a, plist, true);
    row("binary file", a, synth, words, a, binaryOrderPlist({"1 Volume", "2 Pan"}), true);
    // Puts a line break followed by dashes, and the form's own boundary string, inside the file's
    // entries; the upload must still store the file whole.
    row("file holding CR LF and a delimiter's dashes", a, synth, words, a,
        TestFiles::orderPlist(
            {"1 A\r\n--B", "2 --" + QString::fromLatin1(CloudRequests::UploadBoundary)}),
        true);
    row("non-ASCII plug-in and comments", a, "Ærøskøbing Verb ✓", "Für Flächen — 100% & more", a,
        plist, true);
    row("no comments", a, synth, "", a, plist, true);
    row("comments at the length limit", a, synth, QString(longest, QLatin1Char('c')), a, plist,
        true);
    // A day after log-in the session still works; the "session expired" row uses 31 days.
    row("session a day old", a, synth, words, a, plist, true, 1);

    // NOONEHERE is sent once with no cookie and once with alice's cookie; both refusals must say
    // to log in.
    row("nobody logged in", "NOONEHERE", synth, words, "", plist, false, 0, "log in");
    row("nobody logged in, with a session", "NOONEHERE", synth, words, a, plist, false, 0,
        "log in");
    row("no user", "", synth, words, a, plist, false);
    row("unknown user", "carol", synth, words, a, plist, false);
    row("no session cookie", a, synth, words, "", plist, false);
    // alice's name with bob's valid session cookie.
    row("another user's session", a, synth, words, "bob", plist, false);
    // A well-formed cookie whose token, 64 'a' characters, was never issued.
    row("made-up session", a, synth, words, "forged", plist, false);
    row("session expired", a, synth, words, a, plist, false, 31);
    row("empty plug-in", a, "", words, a, plist, false);
    row("blank plug-in", a, "  ", words, a, plist, false);
    row("over-long plug-in", a, QString(CloudService::MaxPluginNameLength + 1, QLatin1Char('p')),
        words, a, plist, false);
    row("over-long comments", a, synth, QString(longest + 1, QLatin1Char('c')), a, plist, false);
    row("empty file", a, synth, words, a, QByteArray(), false);
    row("not a property list", a, synth, words, a, "1 Volume\n2 Pan\n", false);
    row("property list without the order list", a, synth, words, a,
        xmlPlist("<dict><key>VexlanCSMode</key><array><string>1</string></array></dict>"), false);
    row("order entry that is not a list", a, synth, words, a,
        xmlPlist("<dict><key>ControlSurfaceParameterOrder</key><string>1 A</string></dict>"),
        false);
    row("property list that is a list", a, synth, words, a,
        xmlPlist("<array><string>1 A</string></array>"), false);
    row("XML cut short", a, synth, words, a, plist.left(120), false);
    // An XML comment of DefaultMaxUpload bytes inside the valid list puts the body past the limit
    // while the plist stays well formed.
    row("body over the upload limit", a, synth, words, a,
        QByteArray(plist).replace("<dict>",
                                  "<dict><!--" + QByteArray(DefaultMaxUpload, 'x') + "-->"),
        false);
}

// Only rows with `stored` set may change the database; the others must be refused with text and
// leave the dump as it was.
void TestServerEndpoints::upload()
{
    QFETCH(QString, user);
    QFETCH(QString, plugin);
    QFETCH(QString, comments);
    QFETCH(QString, session);
    QFETCH(QByteArray, file);
    QFETCH(bool, stored);
    QFETCH(int, daysLater);
    QFETCH(QString, mentions);

    Account alice, bob;
    QVERIFY(addAccount(QStringLiteral("alice"), &alice));
    QVERIFY(addAccount(QStringLiteral("bob"), &bob));
    QByteArray cookie;
    if (session == alice.name)
        cookie = alice.cookie;
    else if (session == bob.name)
        cookie = bob.cookie;
    else if (session == QLatin1String("forged"))
        cookie = sessionCookie(QByteArray(64, 'a'));
    // Moves the clock after log-in, so the session is daysLater days old when the upload arrives.
    m_server->now = m_server->now.addDays(daysLater);
    const QString before = m_server->dump();

    const HttpReply reply =
        send(CloudRequests::upload(base(), user, plugin, comments, file), cookie);
    if (!stored) {
        const QString problem = refusalProblem(reply);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The text must contain `mentions`, ignoring case; rows with no mention accept any text.
        QVERIFY2(reply.text().contains(mentions, Qt::CaseInsensitive), qPrintable(reply.text()));
        QCOMPARE(m_server->dump(), before);
        return;
    }
    QCOMPARE(reply.status, 200);
    // Each test starts with an empty database, so a stored upload is the only entry for its
    // plug-in.
    const QJsonArray entries = listingOf(plugin);
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    const qint64 id = entry.value(QStringLiteral("patchID")).toInteger();
    // The reply must name the new patch id as a whole number.
    QVERIFY2(holdsNumber(reply.text(), id), qPrintable(reply.text()));
    QCOMPARE(entry.value(QStringLiteral("userName")).toString(), user);
    QCOMPARE(entry.value(QStringLiteral("userComments")).toString(), comments);
    // The file comes back byte for byte from where the listing says it is.
    const HttpReply download = send(
        "GET",
        CloudRequests::downloadUrl(base(), entry.value(QStringLiteral("fileLocation")).toString()));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, file);
}

// ---------------------------------------------------------------------------
// vx_listplists.php

void TestServerEndpoints::listing_data()
{
    // Shared in this order, a minute apart: alice "Synth" "first", bob
    // "Other Synth", bob "Synth" "second", alice "Synth" "third ✓".
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("comments"); // expected, newest first

    QTest::newRow("three shares") << "Synth" << QStringList{"third ✓", "second", "first"};
    QTest::newRow("one share") << "Other Synth" << QStringList{"other"};
    QTest::newRow("unknown plug-in") << "Nothing Here" << QStringList{};
    QTest::newRow("empty plug-in") << "" << QStringList{};
    // Matching is whole-name and case-sensitive, and '%' is taken literally, so prefixes, other
    // cases and wildcards list nothing.
    QTest::newRow("start of a name") << "Syn" << QStringList{};
    QTest::newRow("name in another case") << "synth" << QStringList{};
    QTest::newRow("wildcard") << "%" << QStringList{};
}

// Four shares are made a minute apart, and the "first" share is then registered twice. Each row
// checks its own listing field by field and downloads every listed file.
void TestServerEndpoints::listing()
{
    QFETCH(QString, plugin);
    QFETCH(QStringList, comments);

    Account alice, bob;
    QVERIFY(addAccount(QStringLiteral("alice"), &alice));
    QVERIFY(addAccount(QStringLiteral("bob"), &bob));
    const QDateTime start = m_server->now;
    // One upload to make, together with the time it was made, which is filled in below.
    struct Share
    {
        const Account *who;
        QString plugin;
        QString comments;
        QByteArray file;
        QDateTime at;
    };
    // The second share is a binary plist, so listings and downloads are checked for both formats.
    QList<Share> shares = {
        {&alice, "Synth", "first", TestFiles::orderPlist({"1 One"}), {}},
        {&bob, "Other Synth", "other", binaryOrderPlist({"1 Other"}), {}},
        {&bob, "Synth", "second", TestFiles::orderPlist({"1 Two"}), {}},
        {&alice, "Synth", "third ✓", TestFiles::orderPlist({"1 Three"}), {}},
    };
    QHash<QString, Share> byComments;
    for (int i = 0; i < shares.size(); ++i) {
        Share &share = shares[i];
        // Share i is made at start + 60 * (i + 1) seconds: 60, 120, 180 and 240 s.
        share.at = start.addSecs(60 * (i + 1));
        m_server->now = share.at;
        QVERIFY(this->share(*share.who, share.plugin, share.comments, share.file, nullptr));
        // Comments are unique across the four shares, so they identify a share in the listing.
        byComments.insert(share.comments, share);
    }
    // Downloads counted for the oldest "Synth" share only.
    const QJsonArray all = listingOf(QStringLiteral("Synth"));
    // The listing is newest first, so its last "Synth" entry is "first"; its id becomes text so it
    // can be compared with QString::number(id) below.
    const QString oldest =
        all.last().toObject().value(QStringLiteral("patchID")).toVariant().toString();
    for (int i = 0; i < 2; ++i)
        QCOMPARE(send(CloudRequests::downloadRegistration(base(), oldest)).status, 200);

    const HttpReply reply = send(CloudRequests::listing(base(), plugin));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.header("Content-Type").startsWith("application/json"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    QVERIFY2(document.isArray(), qPrintable(error.errorString()));
    const QJsonArray entries = document.array();
    QStringList listed;
    // Starts above any id, so the first entry passes; each later id must be smaller, which
    // confirms newest first.
    qint64 previousId = std::numeric_limits<qint64>::max();
    for (const QJsonValue &value : entries) {
        QVERIFY(value.isObject());
        const QJsonObject entry = value.toObject();
        // keys() comes back sorted, so this asks for exactly these six fields, no more and no
        // fewer.
        QCOMPARE(entry.keys(), (QStringList{"downloads", "fileLocation", "patchID", "uploaded",
                                            "userComments", "userName"}));
        QVERIFY(entry.value(QStringLiteral("patchID")).isDouble());
        QVERIFY(entry.value(QStringLiteral("downloads")).isDouble());
        for (const char *key : {"fileLocation", "uploaded", "userComments", "userName"})
            QVERIFY2(entry.value(QLatin1String(key)).isString(), key);

        const QString comment = entry.value(QStringLiteral("userComments")).toString();
        QVERIFY2(byComments.contains(comment), qPrintable(comment));
        const Share share = byComments.value(comment);
        const qint64 id = entry.value(QStringLiteral("patchID")).toInteger();
        QVERIFY(id > 0 && id < previousId);
        previousId = id;
        QCOMPARE(entry.value(QStringLiteral("fileLocation")).toString(),
                 QStringLiteral("files/%1/CSParameterOrder.plist").arg(id));
        QCOMPARE(entry.value(QStringLiteral("userName")).toString(), share.who->name);
        const QString uploaded = entry.value(QStringLiteral("uploaded")).toString();
        const QDateTime parsed = QDateTime::fromString(uploaded, Qt::ISODate);
        QVERIFY2(parsed.isValid(), qPrintable(uploaded));
        // Converted back to UTC, it must equal the time the share was made, which works because
        // `now` has whole seconds.
        QCOMPARE(parsed.toUTC(), share.at);
        // Only the oldest "Synth" share has the two registrations made above.
        QCOMPARE(entry.value(QStringLiteral("downloads")).toInteger(),
                 QString::number(id) == oldest ? 2 : 0);
        const HttpReply file =
            send("GET", CloudRequests::downloadUrl(
                            base(), entry.value(QStringLiteral("fileLocation")).toString()));
        QCOMPARE(file.body, share.file);
        listed << comment;
    }
    QCOMPARE(listed, comments);
    // An empty listing is the JSON array "[]", not an empty body.
    if (comments.isEmpty())
        QCOMPARE(reply.body.trimmed(), QByteArray("[]"));
}

// ---------------------------------------------------------------------------
// vx_downloadreg.php

void TestServerEndpoints::downloadRegistration_data()
{
    QTest::addColumn<QString>("patchID"); // "{id}" stands for the shared patch
    QTest::addColumn<bool>("counted");

    // Only the id written as plain decimal digits is counted. The other spellings of the same
    // number below are refused, as are zero, unknown ids and out-of-range ids.
    QTest::newRow("shared patch") << "{id}" << true;
    QTest::newRow("unknown patch") << "999999" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-{id}" << false;
    QTest::newRow("leading zero") << "0{id}" << false;
    QTest::newRow("plus sign") << "+{id}" << false;
    QTest::newRow("leading space") << " {id}" << false;
    QTest::newRow("decimal point") << "{id}.0" << false;
    QTest::newRow("exponent") << "{id}e0" << false;
    QTest::newRow("hexadecimal") << "0x{id}" << false;
    QTest::newRow("word") << "first" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("larger than 64 bits") << "99999999999999999999999999" << false;
    // One past the largest qint64, and then the largest itself, which parses but names no patch.
    QTest::newRow("just past 64 bits") << "9223372036854775808" << false;
    QTest::newRow("largest 64-bit number") << "9223372036854775807" << false;
    // U+0661, ARABIC-INDIC DIGIT ONE, is a digit in Unicode but not an ASCII digit.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661") << false;
}

void TestServerEndpoints::downloadRegistration()
{
    QFETCH(QString, patchID);
    QFETCH(bool, counted);

    Account alice;
    qint64 id = 0;
    QVERIFY(aliceWithOneShare(&alice, &id));
    // Fills in the real id, e.g. "0{id}" becomes "07" for id 7.
    patchID.replace(QStringLiteral("{id}"), QString::number(id));
    const QString before = m_server->dump();

    // Two rounds: a counted id must show 1 download after the first round and 2 after the second,
    // and a refused id must leave the database unchanged both times.
    for (int round = 1; round <= 2; ++round) {
        const HttpReply reply = send(CloudRequests::downloadRegistration(base(), patchID));
        if (!counted) {
            const QString problem = refusalProblem(reply);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(m_server->dump(), before);
            continue;
        }
        QCOMPARE(reply.status, 200);
        const QJsonArray entries = listingOf(QStringLiteral("Synth"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().toObject().value(QStringLiteral("downloads")).toInteger(), round);
    }
}

// ---------------------------------------------------------------------------
// GET files/<id>/CSParameterOrder.plist

void TestServerEndpoints::sharedFile_data()
{
    QTest::addColumn<QByteArray>("path"); // sent as it is; "{id}" is the shared patch
    QTest::addColumn<bool>("served");

    QTest::newRow("the shared file") << QByteArray("/files/{id}/CSParameterOrder.plist") << true;
    QTest::newRow("unknown patch") << QByteArray("/files/999999/CSParameterOrder.plist") << false;
    // Paths that leave or re-enter files/ through '..', '.', encoded dots or an encoded slash are
    // refused, even those that would resolve back to the shared file.
    QTest::newRow("up and out") << QByteArray("/files/../../etc/passwd") << false;
    QTest::newRow("up and back in")
        << QByteArray("/files/{id}/../{id}/CSParameterOrder.plist") << false;
    QTest::newRow("encoded dots") << QByteArray("/files/%2e%2e/%2e%2e/etc/passwd") << false;
    QTest::newRow("encoded dots, back in")
        << QByteArray("/files/{id}/%2e%2e/{id}/CSParameterOrder.plist") << false;
    QTest::newRow("encoded slash") << QByteArray("/files/{id}%2FCSParameterOrder.plist") << false;
    QTest::newRow("dot segment") << QByteArray("/files/./{id}/CSParameterOrder.plist") << false;
    QTest::newRow("leading zero") << QByteArray("/files/0{id}/CSParameterOrder.plist") << false;
    QTest::newRow("negative") << QByteArray("/files/-{id}/CSParameterOrder.plist") << false;
    QTest::newRow("plus sign") << QByteArray("/files/+{id}/CSParameterOrder.plist") << false;
    QTest::newRow("zero") << QByteArray("/files/0/CSParameterOrder.plist") << false;
    QTest::newRow("huge number")
        << QByteArray("/files/99999999999999999999999999999/CSParameterOrder.plist") << false;
    QTest::newRow("just past 64 bits")
        << QByteArray("/files/9223372036854775808/CSParameterOrder.plist") << false;
    QTest::newRow("other file name") << QByteArray("/files/{id}/passwd") << false;
    QTest::newRow("file name in another case")
        << QByteArray("/files/{id}/csparameterorder.plist") << false;
    // %00 after the file name adds an encoded NUL.
    QTest::newRow("file name with NUL")
        << QByteArray("/files/{id}/CSParameterOrder.plist%00") << false;
    QTest::newRow("trailing slash") << QByteArray("/files/{id}/CSParameterOrder.plist/") << false;
    QTest::newRow("empty segment") << QByteArray("/files//{id}/CSParameterOrder.plist") << false;
    QTest::newRow("folder only") << QByteArray("/files/{id}") << false;
    QTest::newRow("files itself") << QByteArray("/files/") << false;
    QTest::newRow("deeper") << QByteArray("/files/{id}/x/CSParameterOrder.plist") << false;
}

// Sent through a raw connection, so the path's dots and escapes reach the server exactly as
// written, untouched by any URL handling.
void TestServerEndpoints::sharedFile()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, served);

    Account alice;
    qint64 id = 0;
    QVERIFY(aliceWithOneShare(&alice, &id));
    path.replace("{id}", QByteArray::number(id));
    const QString before = m_server->dump();

    const HttpReply reply = rawExchange(rawRequest("GET", path, m_server->port()));
    if (served) {
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, validPlist());
        return;
    }
    // Every refused path gets a 404 with readable text.
    QCOMPARE(reply.status, 404);
    const QString problem = refusalProblem(reply);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The body must not hold "root:", which a passwd file would contain.
    QVERIFY(!reply.body.contains("root:"));
    QCOMPARE(m_server->dump(), before);
}

// ---------------------------------------------------------------------------
// Methods and paths

void TestServerEndpoints::methodsAndPaths_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("allow"); // the Allow header of a 405

    // GET, PUT, DELETE, PATCH and OPTIONS on a script get 405 with Allow: POST; POST and DELETE on
    // a file get 405 with Allow: GET.
    QTest::newRow("GET a script") << QByteArray("GET")
                                  << QByteArray("/checkuser.php?userName=a&pinCode=1") << 405
                                  << QByteArray("POST");
    QTest::newRow("PUT a script") << QByteArray("PUT") << QByteArray("/vx_upload.php") << 405
                                  << QByteArray("POST");
    QTest::newRow("DELETE a script")
        << QByteArray("DELETE") << QByteArray("/vx_listplists.php?plugin=Synth") << 405
        << QByteArray("POST");
    QTest::newRow("PATCH a script")
        << QByteArray("PATCH") << QByteArray("/vx_downloadreg.php?patchID=1") << 405
        << QByteArray("POST");
    QTest::newRow("OPTIONS a script")
        << QByteArray("OPTIONS") << QByteArray("/checkuserexists.php") << 405 << QByteArray("POST");
    QTest::newRow("POST a file") << QByteArray("POST")
                                 << QByteArray("/files/1/CSParameterOrder.plist") << 405
                                 << QByteArray("GET");
    QTest::newRow("DELETE a file")
        << QByteArray("DELETE") << QByteArray("/files/1/CSParameterOrder.plist") << 405
        << QByteArray("GET");
    // Unknown paths get 404 with no Allow header. Script names match only in full, in lower case,
    // with .php, and at the top level.
    QTest::newRow("root") << QByteArray("POST") << QByteArray("/") << 404 << QByteArray();
    QTest::newRow("GET root") << QByteArray("GET") << QByteArray("/") << 404 << QByteArray();
    QTest::newRow("unknown script")
        << QByteArray("POST") << QByteArray("/index.php") << 404 << QByteArray();
    QTest::newRow("script without .php")
        << QByteArray("POST") << QByteArray("/checkuser") << 404 << QByteArray();
    QTest::newRow("script in capitals")
        << QByteArray("POST") << QByteArray("/CHECKUSER.PHP") << 404 << QByteArray();
    QTest::newRow("script with a path after it")
        << QByteArray("POST") << QByteArray("/checkuser.php/x") << 404 << QByteArray();
    QTest::newRow("script in a folder")
        << QByteArray("POST") << QByteArray("/cloud/checkuser.php") << 404 << QByteArray();
    QTest::newRow("files without a slash")
        << QByteArray("GET") << QByteArray("/files") << 404 << QByteArray();
}

// alice and her share exist, so a request that reached a handler could change something; the dump
// shows that none did. An empty `allow` requires the header to be absent.
void TestServerEndpoints::methodsAndPaths()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, allow);

    Account alice;
    QVERIFY(aliceWithOneShare(&alice));
    const QString before = m_server->dump();

    const HttpReply reply = rawExchange(rawRequest(method, path, m_server->port()));
    QCOMPARE(reply.status, status);
    const QString problem = refusalProblem(reply);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(reply.header("Allow"), allow);
    QCOMPARE(m_server->dump(), before);
}

// ---------------------------------------------------------------------------
// Hostile input

void TestServerEndpoints::sqlMetacharactersChangeNothing_data()
{
    // The values of one request; "{}" stands for the hostile value.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("keysAndValues");
    QTest::addColumn<QString>("session"); // "alice", "hostile" or none

    const QByteArray create = CloudProtocol::CreateUserScript;
    const QByteArray check = CloudProtocol::CheckUserScript;
    const QByteArray upload = CloudProtocol::UploadScript;
    QTest::newRow("account: name and address")
        << create << QStringList{"userName", "{}", "emailAddr", "{}"} << "";
    // alice exists, so this row sends the value as the address for a taken name.
    QTest::newRow("account: address for a taken name")
        << create << QStringList{"userName", "alice", "emailAddr", "{}"} << "";
    QTest::newRow("log-in: name") << check << QStringList{"userName", "{}", "pinCode", "123456"}
                                  << "";
    QTest::newRow("log-in: name and PIN")
        << check << QStringList{"userName", "{}", "pinCode", "{}"} << "";
    QTest::newRow("upload: user") << upload
                                  << QStringList{"user", "{}", "plugin", "Synth", "comments", "x"}
                                  << "alice";
    QTest::newRow("upload: plug-in and comments, not logged in")
        << upload << QStringList{"user", "alice", "plugin", "{}", "comments", "{}"} << "";
    // The value becomes the session cookie's token, while the query stays valid.
    QTest::newRow("upload: session cookie")
        << upload << QStringList{"user", "alice", "plugin", "Synth", "comments", "x"} << "hostile";
    QTest::newRow("listing: plug-in")
        << QByteArray(CloudProtocol::ListingScript) << QStringList{"plugin", "{}"} << "";
    QTest::newRow("download count: patch") << QByteArray(CloudProtocol::DownloadRegistrationScript)
                                           << QStringList{"patchID", "{}"} << "";
    // The value goes into the path in place of the patch folder, percent-encoded, and there is no
    // query.
    QTest::newRow("file: patch folder")
        << QByteArray("files/{}/CSParameterOrder.plist") << QStringList{} << "";
}

// Sends every value from sqlMetacharacters through one request shape. Each must be refused, or for
// the listing give an empty array, and must leave the dump unchanged.
void TestServerEndpoints::sqlMetacharactersChangeNothing()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, keysAndValues);
    QFETCH(QString, session);

    Account alice;
    QVERIFY(aliceWithOneShare(&alice));
    const QString before = m_server->dump();

    const QList<QPair<const char *, QString>> values = sqlMetacharacters();
    for (const auto &[label, hostile] : values) {
        // The value percent-encoded for a query or path; it replaces "{}" in the path, while each
        // query value has "{}" replaced by the raw value before being encoded.
        const QByteArray encoded = CloudRequests::encodedQueryValue(hostile);
        QByteArray target = '/' + script;
        QByteArray cookie;
        if (session == QLatin1String("alice"))
            cookie = alice.cookie;
        else if (session == QLatin1String("hostile"))
            cookie = sessionCookie(hostile.toUtf8());
        target.replace("{}", encoded);
        // Pairs go out as ?key=value&key=value; e.g. {"plugin", "{}"} with "%_%" gives ?plugin=
        // followed by the encoded value.
        for (qsizetype i = 0; i + 1 < keysAndValues.size(); i += 2) {
            QString value = keysAndValues.at(i + 1);
            target +=
                (i == 0 ? '?' : '&') + keysAndValues.at(i).toLatin1() + '=' +
                CloudRequests::encodedQueryValue(value.replace(QStringLiteral("{}"), hostile));
        }
        const bool isUpload = script == CloudProtocol::UploadScript;
        const bool isFile = script.startsWith("files/");
        // Files are fetched with GET and scripts with POST, and uploads carry a valid form, so
        // only the query or the cookie is odd. target.mid(1) drops the leading '/' because base()
        // already ends with one, and urlFromEncoded keeps the encoding exactly as built.
        const HttpReply reply = send(
            isFile ? "GET" : "POST", CloudRequests::urlFromEncoded(base().toUtf8() + target.mid(1)),
            isUpload ? formAround(validPlist()) : QByteArray(),
            isUpload ? CloudRequests::uploadContentType() : QByteArray(), cookie);
        const QString where = QStringLiteral("%1: %2 %3 \"%4\"")
                                  .arg(QLatin1String(label), QString::fromLatin1(target))
                                  .arg(reply.status)
                                  .arg(reply.text());
        // No plug-in has a hostile name, so the listing answers 200 with an empty array instead of
        // refusing.
        if (script == CloudProtocol::ListingScript) {
            QVERIFY2(reply.status == 200 && reply.body.trimmed() == "[]", qPrintable(where));
        } else {
            const QString problem = refusalProblem(reply);
            QVERIFY2(problem.isEmpty(), qPrintable(where + QStringLiteral(": ") + problem));
        }
        // Checked after each value, so the message names the value that changed something.
        QVERIFY2(m_server->dump() == before, qPrintable(where));
    }
    // Everything is still there and still works.
    QVERIFY(CloudRequests::isLoginAccepted(
        send(CloudRequests::checkUser(base(), alice.name, alice.pin)).text()));
    QCOMPARE(listingOf(QStringLiteral("Synth")).size(), 1);
}

void TestServerEndpoints::sqlMetacharactersAreKeptAsText_data()
{
    QTest::addColumn<QString>("hostile");
    for (const auto &[label, value] : sqlMetacharacters())
        QTest::newRow(label) << value;
}

// The value is used as the user name, plug-in, comments and a file entry, and must come back from
// the listing and the download exactly as sent. Sign-up goes over HTTP here, so the name passes
// through checkuserexists.php as well.
void TestServerEndpoints::sqlMetacharactersAreKeptAsText()
{
    QFETCH(QString, hostile);

    Account alice;
    qint64 aliceId = 0;
    QVERIFY(aliceWithOneShare(&alice, &aliceId));
    // Table names taken before, to show afterwards that no table was added or dropped.
    const QStringList tables = m_server->tables();

    // An account named with the value, logged in with the PIN it was given.
    Account named;
    QVERIFY(createAccount(hostile, &named));
    const QByteArray file = TestFiles::orderPlist({"1 " + hostile});
    qint64 id = 0;
    QVERIFY(share(named, hostile, hostile, file, &id));

    const QJsonArray entries = listingOf(hostile);
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    QCOMPARE(entry.value(QStringLiteral("userName")).toString(), hostile);
    QCOMPARE(entry.value(QStringLiteral("userComments")).toString(), hostile);
    // The download registration must count for exactly this patch: 1 here, while alice's count
    // stays at 0 below.
    QCOMPARE(send(CloudRequests::downloadRegistration(base(), QString::number(id))).status, 200);
    QCOMPARE(listingOf(hostile).first().toObject().value(QStringLiteral("downloads")).toInteger(),
             1);
    QCOMPARE(send("GET", CloudRequests::downloadUrl(
                             base(), entry.value(QStringLiteral("fileLocation")).toString()))
                 .body,
             file);

    // Nothing else was touched: the tables, alice's account, session and share.
    QCOMPARE(m_server->tables(), tables);
    QVERIFY(CloudRequests::isLoginAccepted(
        send(CloudRequests::checkUser(base(), alice.name, alice.pin)).text()));
    const QJsonArray synth = listingOf(QStringLiteral("Synth"));
    QCOMPARE(synth.size(), 1);
    QCOMPARE(synth.first().toObject().value(QStringLiteral("patchID")).toInteger(), aliceId);
    QCOMPARE(synth.first().toObject().value(QStringLiteral("downloads")).toInteger(), 0);
    // alice can still upload, so her account and session still work.
    QVERIFY(share(alice, QStringLiteral("Synth"), QStringLiteral("again"), validPlist(), nullptr));
}

void TestServerEndpoints::malformedUploadForms_data()
{
    QTest::addColumn<QByteArray>("contentType"); // empty: no Content-Type header
    QTest::addColumn<QByteArray>("body");

    const QByteArray form = formAround(validPlist());
    const QByteArray boundary = CloudRequests::UploadBoundary;
    const QByteArray type = CloudRequests::uploadContentType();
    const QByteArray closing = "\r\n--" + boundary + "--\r\n";
    // A check inside the data function: the rows that chop off the closing delimiter rely on the
    // form ending with it exactly.
    QVERIFY(form.endsWith(closing));

    QTest::newRow("wrong boundary") << QByteArray("multipart/form-data; boundary=AaB03x") << form;
    QTest::newRow("boundary parameter missing") << QByteArray("multipart/form-data") << form;
    QTest::newRow("boundary empty") << QByteArray("multipart/form-data; boundary=") << form;
    // Multipart boundaries may have at most 70 characters, so 71 is refused even though the body
    // is well formed for that boundary.
    QTest::newRow("boundary over 70 characters")
        << QByteArray("multipart/form-data; boundary=" + QByteArray(71, 'b'))
        << "\r\n--" + QByteArray(71, 'b') +
               "\r\nContent-Disposition: form-data; name=\"userfile\"" + "\r\n\r\n" + validPlist() +
               "\r\n--" + QByteArray(71, 'b') + "--\r\n";
    QTest::newRow("no Content-Type") << QByteArray() << form;
    QTest::newRow("not a form") << QByteArray("application/octet-stream") << validPlist();
    QTest::newRow("url-encoded form")
        << QByteArray("application/x-www-form-urlencoded") << QByteArray("userfile=x");
    QTest::newRow("empty body") << type << QByteArray();
    // Removes exactly the closing delimiter, leaving the file part open.
    QTest::newRow("closing delimiter missing") << type << form.chopped(closing.size());
    // The delimiter is present but lacks the "--" that marks it as the last one.
    QTest::newRow("closing delimiter without its dashes")
        << type << form.chopped(closing.size()) + "\r\n--" + boundary;
    QTest::newRow("cut inside the file") << type << form.left(form.size() / 2);
    // Only the first 40 bytes, which end before the part's header is complete.
    QTest::newRow("cut inside the part's header") << type << form.left(40);
    // The part header runs straight into the file with no blank line between them.
    QTest::newRow("no blank line after the part's header")
        << type
        << "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"userfile\"\r\n" +
               validPlist() + closing;
    QTest::newRow("no userfile part")
        << type << QByteArray(form).replace("name=\"userfile\"", "name=\"otherfile\"");
    QTest::newRow("only the closing delimiter") << type << "--" + boundary + "--\r\n";
}

// Sent raw, so the Content-Type header is present or absent exactly as the row says; alice's
// cookie and a valid query leave the form as the only fault.
void TestServerEndpoints::malformedUploadForms()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    Account alice;
    QVERIFY(aliceWithOneShare(&alice));
    const QString before = m_server->dump();

    const QByteArray headers =
        "Cookie: " + alice.cookie + "\r\n" +
        (contentType.isEmpty() ? QByteArray() : "Content-Type: " + contentType + "\r\n");
    const HttpReply reply =
        rawExchange(rawRequest("POST", "/vx_upload.php?user=alice&plugin=Synth&comments=x",
                               m_server->port(), headers, body));
    const QString problem = refusalProblem(reply);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_server->dump(), before);
}

void TestServerEndpoints::requestHeadsRefusedBeforeTheBody_data()
{
    // Only the head and a few kilobytes go out; the rest never does.
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");

    // 100 MiB, 104857600 bytes; the 413 must come from the head alone.
    QTest::newRow("100 MB announced") << QByteArray("Content-Length: 104857600\r\n") << 413;
    // DefaultMaxUpload + 1 = 1048577 bytes announced.
    QTest::newRow("one byte over the limit")
        << "Content-Length: " + QByteArray::number(DefaultMaxUpload + 1) + "\r\n"
        << 413;
    QTest::newRow("2^62 bytes announced")
        << QByteArray("Content-Length: 4611686018427387904\r\n") << 413;
    // A length that does not fit in 64 bits is malformed (400), not too large (413).
    QTest::newRow("length past 64 bits")
        << QByteArray("Content-Length: 99999999999999999999999\r\n") << 400;
    QTest::newRow("negative length") << QByteArray("Content-Length: -1\r\n") << 400;
    // Two Content-Length headers that disagree are refused outright.
    QTest::newRow("two different lengths")
        << QByteArray("Content-Length: 10\r\nContent-Length: 104857600\r\n") << 400;
    // Chunked bodies are refused with 411, which asks for a length, even when a Content-Length
    // comes with them.
    QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked\r\n") << 411;
    QTest::newRow("chunked beside a length")
        << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 100\r\n") << 411;
    // 20 KiB in one header takes the head past 16 KB; 431 is the reply for header fields that are
    // too large.
    QTest::newRow("head over 16 KB")
        << "X-Padding: " + QByteArray(20 * 1024, 'p') + "\r\nContent-Length: 10\r\n"
        << 431;
}

// The head is followed only by the start of a valid form and 4096 bytes of padding, far less than
// most heads announce, so the reply must come before the body is complete.
void TestServerEndpoints::requestHeadsRefusedBeforeTheBody()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, status);

    Account alice;
    QVERIFY(aliceWithOneShare(&alice));
    const QString before = m_server->dump();

    RawConnection connection(m_server->port());
    QVERIFY(connection.connected());
    const QByteArray start = formAround(validPlist());
    connection.send("POST /vx_upload.php?user=alice&plugin=Synth&comments=x HTTP/1.1\r\n"
                    "Host: 127.0.0.1\r\nCookie: " +
                    alice.cookie + "\r\nContent-Type: " + CloudRequests::uploadContentType() +
                    "\r\n" + headers + "\r\n" + start + QByteArray(4096, 'x'));
    const HttpReply reply = connection.reply();
    QCOMPARE(reply.status, status);
    const QString problem = refusalProblem(reply);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The server hangs up rather than wait for a body it will not read.
    QVERIFY(connection.closedByServer());
    QCOMPARE(m_server->dump(), before);
    // alice's one share is still listed, so the server keeps answering new requests.
    QCOMPARE(listingOf(QStringLiteral("Synth")).size(), 1);
}

void TestServerEndpoints::nestedBombs_data()
{
    QTest::addColumn<QByteArray>("file");

    // Each level of array tags is 15 bytes, so 100000 levels take about 1.5 MB.
    QTest::newRow("XML arrays 100000 deep") << xmlNestedArrays(100000);
    // Each level is "<key>k</key><dict>" plus "</dict>", 25 bytes, so 100000 levels take 2.5 MB,
    // still under the 4 MiB limit nestedBombs sets.
    QTest::newRow("XML dictionaries 100000 deep")
        << xmlPlist("<dict><key>ControlSurfaceParameterOrder</key><array/>" +
                    QByteArray("<key>k</key><dict>").repeated(100000) +
                    QByteArray("</dict>").repeated(100000) + "</dict>");
    QTest::newRow("binary arrays sharing children") << binarySharedChildrenBomb();
    QTest::newRow("binary array holding itself") << binaryArrayHoldingItself();
}

void TestServerEndpoints::nestedBombs()
{
    QFETCH(QByteArray, file);

    // Room for the bomb, so it reaches the file's checks.
    const qint64 limit = 4 * DefaultMaxUpload;
    // 4 * 1 MiB = 4194304 bytes. The form around the largest file, about 2.5 MB, must fit, so the
    // refusal comes from the file's checks and not from the size limit.
    QVERIFY(formAround(file).size() < limit);
    // serve() restarts the service and front end with the new limit on the same database; the port
    // changes, and base() follows it.
    QVERIFY(m_server->serve(limit).isEmpty());
    Account alice;
    // alice and her share are made on the restarted server.
    QVERIFY(aliceWithOneShare(&alice));
    const QString before = m_server->dump();

    const HttpReply reply = send(CloudRequests::upload(base(), alice.name, QStringLiteral("Synth"),
                                                       QStringLiteral("boom"), file),
                                 alice.cookie);
    const QString problem = refusalProblem(reply);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_server->dump(), before);
    // Still serving.
    QCOMPARE(listingOf(QStringLiteral("Synth")).size(), 1);
    // A valid upload still succeeds after the refusal.
    QVERIFY(share(alice, QStringLiteral("Synth"), QStringLiteral("fine"), validPlist(), nullptr));
}

void TestServerEndpoints::unreadableQueryValues_data()
{
    QTest::addColumn<QByteArray>("target");

    // Each value is invalid UTF-8 once percent-decoded: FF never appears in UTF-8, and C3 needs a
    // continuation byte, which 28 is not.
    QTest::newRow("account: lone FF") << QByteArray("/checkuserexists.php?userName=%FF&emailAddr="
                                                    "a%40example.com");
    QTest::newRow("log-in: C3 28") << QByteArray("/checkuser.php?userName=alice&pinCode=%C3%28");
    // C0 AF encodes '/' in two bytes where one is required.
    QTest::newRow("upload: overlong slash")
        << QByteArray("/vx_upload.php?user=alice&plugin=Synth&comments=%C0%AF");
    // E2 82 starts a three-byte character that never ends.
    QTest::newRow("upload: user cut mid-character")
        << QByteArray("/vx_upload.php?user=alice%E2%82&plugin=Synth&comments=x");
    // ED A0 80 encodes a UTF-16 surrogate half, which UTF-8 does not allow.
    QTest::newRow("listing: surrogate half") << QByteArray("/vx_listplists.php?plugin=%ED%A0%80");
    // F4 90 80 80 decodes past U+10FFFF, the last code point.
    QTest::newRow("listing: beyond U+10FFFF")
        << QByteArray("/vx_listplists.php?plugin=%F4%90%80%80");
    QTest::newRow("download count: lone FF") << QByteArray("/vx_downloadreg.php?patchID=1%FF");
    // PostgreSQL text cannot hold a NUL, so it is refused with every backend.
    QTest::newRow("account: NUL in the address")
        << QByteArray("/checkuserexists.php?userName=ada&emailAddr=ada%40example.com%00");
    QTest::newRow("log-in: NUL in the name")
        << QByteArray("/checkuser.php?userName=alice%00x&pinCode=123456");
    QTest::newRow("upload: NUL in the comments")
        << QByteArray("/vx_upload.php?user=alice&plugin=Synth&comments=a%00b");
    QTest::newRow("listing: NUL in the plug-in")
        << QByteArray("/vx_listplists.php?plugin=Synth%00");
    QTest::newRow("download count: NUL after the number")
        << QByteArray("/vx_downloadreg.php?patchID=1%00");
}

// Every row must get 400 and leave the database as it was. The raw request carries alice's cookie
// and a form content type for every script, with a valid form only for uploads, so the query value
// is the only fault; raw bytes keep the escapes exactly as written.
void TestServerEndpoints::unreadableQueryValues()
{
    QFETCH(QByteArray, target);

    Account alice;
    QVERIFY(aliceWithOneShare(&alice));
    const QString before = m_server->dump();

    const QByteArray form = formAround(validPlist());
    const HttpReply reply =
        rawExchange(rawRequest("POST", target, m_server->port(),
                               "Cookie: " + alice.cookie + "\r\nContent-Type: " +
                                   CloudRequests::uploadContentType() + "\r\n",
                               target.startsWith("/vx_upload.php") ? form : QByteArray()));
    QCOMPARE(reply.status, 400);
    const QString problem = refusalProblem(reply);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_server->dump(), before);
}

void TestServerEndpoints::requestsOnOneConnection_data()
{
    QTest::addColumn<int>("piece"); // bytes per write; 0: everything in one write
    QTest::addColumn<bool>("pauseInBody");

    // All three requests in one write, as pipelining sends them.
    QTest::newRow("pipelined in one write") << 0 << false;
    // One byte per write, so every boundary between head and body is split.
    QTest::newRow("byte by byte") << 1 << false;
    QTest::newRow("in pieces of 7 bytes") << 7 << false;
    // Sends up to half of the upload's body, waits for the first reply, then sends the rest.
    QTest::newRow("first reply while the upload's body is on its way") << 0 << true;
}

// Three requests share one connection, sent whole, in pieces, or with a pause in the middle of the
// body; each must get its own reply, in order, and the upload must be stored intact.
void TestServerEndpoints::requestsOnOneConnection()
{
    QFETCH(int, piece);
    QFETCH(bool, pauseInBody);

    // A listing, an upload and a listing again, on one connection. The
    // uploaded file is full of what would be the head of a request with a
    // huge body: read as a head by a size gate that lost count of where the
    // body ends, it would turn the upload down.
    Account alice;
    QVERIFY(addAccount(QStringLiteral("alice"), &alice));
    // The second entry holds 40 copies of text shaped like a request head that announces a 100 MiB
    // body.
    const QByteArray file = binaryOrderPlist(
        {"1 Volume", QByteArray("\r\nX: y\r\nContent-Length: 104857600\r\n\r\n").repeated(40)});
    const CloudRequest upload = CloudRequests::upload(base(), alice.name, QStringLiteral("Synth"),
                                                      QStringLiteral("one line"), file);
    const CloudRequest listing = CloudRequests::listing(base(), QStringLiteral("Synth"));
    // The request line needs only the path and query, so the scheme and host are stripped from the
    // URL.
    const auto target = [](const CloudRequest &request) {
        return request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    };
    const quint16 port = m_server->port();
    // A listing with no body, sent before anything is shared, so its reply is "[]".
    const QByteArray first = rawRequest("POST", target(listing), port);
    const QByteArray second =
        rawRequest("POST", target(upload), port,
                   "Cookie: " + alice.cookie + "\r\nContent-Type: " + upload.contentType + "\r\n",
                   upload.body);
    // The same listing again, which is now answered with the upload.
    const QByteArray third = first;

    RawConnection connection(port);
    QVERIFY(connection.connected());
    if (pauseInBody) {
        // The server answers the first request with the upload's head and
        // half its body waiting behind it, then gets the rest.
        const qsizetype cut = first.size() + second.size() - upload.body.size() / 2;
        const QByteArray all = first + second + third;
        connection.send(all.left(cut));
        // The first reply must arrive while the upload is still incomplete, before the rest is
        // sent.
        QVERIFY(!connection.replies(1).isEmpty());
        connection.send(all.mid(cut));
    } else {
        connection.send(first + second + third, piece);
    }
    // Exactly three replies, in request order.
    const QList<HttpReply> replies = connection.replies(3);
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies.at(0).status, 200);
    QCOMPARE(replies.at(0).body, QByteArray("[]"));
    QCOMPARE(replies.at(1).status, 200);
    QCOMPARE(replies.at(2).status, 200);
    const QJsonArray entries = QJsonDocument::fromJson(replies.at(2).body).array();
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    QCOMPARE(entry.value(QStringLiteral("userComments")).toString(), QStringLiteral("one line"));
    // The upload's reply must name the id that the later listing shows.
    QVERIFY(holdsNumber(replies.at(1).text(), entry.value(QStringLiteral("patchID")).toInteger()));
    // The file comes back byte for byte, fake heads included.
    QCOMPARE(send("GET", CloudRequests::downloadUrl(
                             base(), entry.value(QStringLiteral("fileLocation")).toString()))
                 .body,
             file);
}

QTEST_GUILESS_MAIN(TestServerEndpoints)
#include "tst_server.moc"
