/*
 * Serves scripted HTTP answers on the loopback address for tests. accept() gives each new socket
 * an empty buffer in m_pending. readFrom() gathers bytes until the head's blank line and then the
 * Content-Length bytes of the body. It parses them into a Request, records it in m_requests and
 * hands it to answer(), which looks the path up in m_script. Once a request is whole the socket
 * leaves m_pending, so anything it sends later is dropped, and every socket is unregistered and
 * scheduled for deletion when it disconnects.
 */
#include "support/FakeCloudServer.h"

#include <QTcpSocket>

namespace {
// Marks the end of the request head; the body, if any, starts right after these four bytes.
const QByteArray HeaderEnd = QByteArrayLiteral("\r\n\r\n");

// Only supplies the status line's text; unlisted codes still go out with their number, e.g. 418
// becomes "418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses the head of a request (up to the blank line); false when malformed.
bool parseHead(const QByteArray &head, FakeCloudServer::Request &request)
{
    const QList<QByteArray> lines = head.split('\n');
    // The request line must split into exactly three parts: "GET /a.php HTTP/1.1" does, while a
    // doubled space adds an empty part, gives four and rejects the request.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    request.method = requestLine[0];
    request.target = requestLine[1];
    // Trimming also strips the carriage return left by splitting on newline; a line with no colon,
    // or one starting with a colon, is skipped instead of failing the parse.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}
} // namespace

QByteArray FakeCloudServer::Request::path() const
{
    // For "/a.php?x=1" the "?" is at index 6, so the path is "/a.php"; a target without "?" comes
    // back whole.
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray FakeCloudServer::Request::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second.isNull() ? QByteArray("") : header.second;
    }
    return {};
}

FakeCloudServer::Answer FakeCloudServer::Answer::reply(const QByteArray &body, int status)
{
    Answer answer;
    answer.body = body;
    answer.status = status;
    return answer;
}

FakeCloudServer::Answer FakeCloudServer::Answer::drop()
{
    Answer answer;
    answer.kind = Kind::Drop;
    return answer;
}

FakeCloudServer::Answer FakeCloudServer::Answer::stall()
{
    Answer answer;
    answer.kind = Kind::Stall;
    return answer;
}

FakeCloudServer::FakeCloudServer(QObject *parent) : QObject(parent)
{
    // Nothing arrives before listen() succeeds; one signal may stand for several connections,
    // which accept() drains in a loop.
    connect(&m_server, &QTcpServer::newConnection, this, &FakeCloudServer::accept);
}

FakeCloudServer::~FakeCloudServer()
{
    // The connections (children of m_server, stalled ones too) end with the
    // server; they must not call back into a half-destroyed one.
    const QList<QTcpSocket *> sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

bool FakeCloudServer::listen()
{
    // Port 0 lets the system pick a free port, which port() and baseUrl() then report.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString FakeCloudServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

void FakeCloudServer::setAnswer(const QByteArray &path, const Answer &answer)
{
    m_script.insert(path, answer);
}

void FakeCloudServer::accept()
{
    // Being a key in m_pending is what marks a socket as still waiting for a whole request.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // deleteLater is used because the socket is still emitting disconnected when this runs.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeCloudServer::readFrom(QTcpSocket *socket)
{
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end())
        return; // already answered; later bytes are ignored
    // A request may come in over several readyRead signals, so bytes pile up until head and body
    // are complete.
    pending->append(socket->readAll());
    const qsizetype headEnd = pending->indexOf(HeaderEnd);
    if (headEnd < 0)
        return;
    Request request;
    // A malformed head gets no answer: its buffer is dropped and the connection reset.
    if (!parseHead(pending->left(headEnd), request)) {
        m_pending.erase(pending);
        socket->abort();
        return;
    }
    const qsizetype bodyStart = headEnd + HeaderEnd.size();
    // A missing or non-numeric Content-Length reads as 0, so the request has no body. With the
    // head ending at offset 100 and a length of 20, bodyStart is 104 and the request waits for 124
    // buffered bytes; any bytes past that are ignored.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (pending->size() - bodyStart < length)
        return; // the rest of the body is still on its way
    request.body = pending->mid(bodyStart, length);
    // Erased before answer() runs, because a dropped connection can emit disconnected, whose
    // handler also removes this socket from m_pending.
    m_pending.erase(pending);
    m_requests.append(request);
    answer(socket, request);
    // Emitted only after recording and answering, so a listener finds this request last in
    // requests().
    emit requestReceived();
}

void FakeCloudServer::answer(QTcpSocket *socket, const Request &request)
{
    // The lookup ignores the method and matches the path bytes exactly, still percent-encoded.
    const Answer answer = m_script.value(request.path(), Answer::reply("no such script", 404));
    switch (answer.kind) {
    case Answer::Kind::Stall:
        // A stalled socket stays open and out of m_pending, so the client waits until its own
        // timeout or until the server is destroyed.
        return;
    case Answer::Kind::Drop:
        socket->abort();
        return;
    case Answer::Kind::Reply:
        break;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                       reasonPhrase(answer.status) + "\r\n";
    reply += "Content-Type: " + answer.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // Together with disconnectFromHost, which first lets the queued reply go out, this gives every
    // request a connection of its own.
    reply += "Connection: close\r\n\r\n" + answer.body;
    socket->write(reply);
    socket->disconnectFromHost();
}
