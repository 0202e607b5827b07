#include "fuzz/ServerRig.h"

#include "model/CloudProtocol.h"
#include "server/MultipartForm.h"
#include "server/PinDigest.h"
#include "server/QueryValues.h"
#include "server/RequestSizeGate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A fixed clock: a reproducer meets the same log-in pauses every time.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
}

// The server as it runs, but with PIN digests of one round: a fuzzer that
// spends its time hashing finds nothing, and the sanitizer's records of
// Qt's many small allocations per round would grow without end.
CloudService::Settings rigSettings()
{
    CloudService::Settings settings;
    settings.pinRounds = 1;
    return settings;
}

// The replies the server gives to requests it turns down or serves; a 5xx
// means a request broke the server or its database.
bool isExpectedStatus(int status)
{
    for (const int expected : {200, 400, 403, 404, 405, 409, 413, 422, 429}) {
        if (status == expected)
            return true;
    }
    return false;
}

// The gate's verdict when the stream arrives in pieces of 1, 2, 3, ... bytes.
std::pair<RequestSizeGate::Verdict, QByteArray> verdictInPieces(const QByteArray &data,
                                                                qint64 maxBody)
{
    RequestSizeGate gate(maxBody);
    qsizetype at = 0;
    for (qsizetype piece = 1; at < data.size(); ++piece) {
        const qsizetype size = qMin(piece, data.size() - at);
        gate.feed(data.constData() + at, size);
        at += size;
    }
    return {gate.verdict(), gate.requestLine()};
}
} // namespace

ServerRig::ServerRig(const QString &folder)
{
    static int rigs = 0;
    DatabaseLocation location;
    location.sqlitePath = QDir(folder).filePath(QStringLiteral("community.sqlite"));
    m_connectionName = QStringLiteral("fuzz-rig-%1").arg(++rigs);
    std::optional<CommunityDatabase> opened =
        CommunityDatabase::open(location, m_connectionName, &m_setUpError);
    if (!opened)
        return;
    m_database.emplace(std::move(*opened));
    // One round: the fuzzer's log-ins as this user cost nothing.
    const QString user = QLatin1String(UserName);
    const qint64 tenYears = 10LL * 365 * 24 * 3600;
    if (m_database->createUser(user, QStringLiteral("fuzzer@example.com"),
                               PinDigest::digest(QLatin1String(Pin), 1),
                               fixedNow()) != CommunityDatabase::Outcome::Done ||
        !m_database->createSession(
            QCryptographicHash::hash(SessionToken, QCryptographicHash::Sha256), user,
            qMax(QDateTime::currentSecsSinceEpoch(), fixedNow().toSecsSinceEpoch()) + tenYears)) {
        m_setUpError = m_database->lastError();
        return;
    }
    m_service = std::make_unique<CloudService>(*m_database, rigSettings(), &fixedNow);

    // The session must carry an upload through to its file, or the fuzzer
    // would never get past the log-in check.
    ServerRequest probe;
    probe.method = "POST";
    probe.path = QByteArray("/") + CloudProtocol::UploadScript;
    probe.query = QByteArray("user=") + UserName + "&plugin=Probe";
    probe.cookie = QByteArray(CloudService::SessionCookie) + '=' + SessionToken;
    const ServerReply reply = m_service->handle(probe);
    if (reply.status != 400 || !reply.body.contains("not a form"))
        m_setUpError = QStringLiteral("an upload with the rig's session was answered %1: %2")
                           .arg(reply.status)
                           .arg(QString::fromUtf8(reply.body));
}

ServerRig::~ServerRig() = default;

QString ServerRig::forgetEarlierInputs()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    const QString session = QString::fromLatin1(
        QCryptographicHash::hash(SessionToken, QCryptographicHash::Sha256).toHex());
    // Patch files and the sessions of removed users go with their rows.
    const QList<std::pair<QString, QString>> statements = {
        {QStringLiteral("DELETE FROM patches"), QString()},
        {QStringLiteral("DELETE FROM listing_revisions"), QString()},
        {QStringLiteral("DELETE FROM login_failures"), QString()},
        {QStringLiteral("DELETE FROM users WHERE name <> ?"), QLatin1String(UserName)},
        {QStringLiteral("DELETE FROM sessions WHERE token_digest <> ?"), session},
    };
    for (const auto &[statement, value] : statements) {
        if (!query.prepare(statement))
            return query.lastError().text();
        if (!value.isNull())
            query.addBindValue(value);
        if (!query.exec())
            return query.lastError().text();
    }
    // A fresh service: no listing built for an earlier input is kept.
    m_service = std::make_unique<CloudService>(*m_database, rigSettings(), &fixedNow);
    return {};
}

ServerRequest ServerRig::requestFrom(const QByteArray &data)
{
    ServerRequest request;
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    const QByteArray head = headEnd < 0 ? data : data.left(headEnd);
    request.body = headEnd < 0 ? QByteArray() : data.mid(headEnd + 4);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            request.contentType = value;
        else if (name == "cookie")
            request.cookie = value;
    }
    return request;
}

QString ServerRig::run(const QByteArray &data)
{
    if (!m_service)
        return QStringLiteral("the server rig is not set up: %1").arg(m_setUpError);

    // However the stream is cut into reads, the gate says the same.
    const qint64 maxBody = CloudService::Settings{}.maxUploadBytes;
    RequestSizeGate whole(maxBody);
    whole.feed(data.constData(), data.size());
    const auto pieces = verdictInPieces(data, maxBody);
    if (pieces.first != whole.verdict() || pieces.second != whole.requestLine())
        return QStringLiteral("the size gate's verdict %1 on the whole stream is %2 when it "
                              "arrives in pieces")
            .arg(int(whole.verdict()))
            .arg(int(pieces.first));

    const ServerRequest request = requestFrom(data);
    QueryValues::parse(request.query);
    const std::optional<QByteArray> boundary = MultipartForm::boundaryOf(request.contentType);
    MultipartForm::parse(request.body, boundary.value_or(QByteArrayLiteral("b")));

    if (const QString error = forgetEarlierInputs(); !error.isEmpty())
        return QStringLiteral("cannot clear what earlier inputs stored: %1").arg(error);
    const ServerReply reply = m_service->handle(request);
    if (!isExpectedStatus(reply.status))
        return QStringLiteral("the server answered %1: %2")
            .arg(reply.status)
            .arg(QString::fromUtf8(reply.body.left(300)));
    if (reply.status != 200 && reply.body.isEmpty())
        return QStringLiteral("a refusal (%1) says nothing").arg(reply.status);
    return {};
}
