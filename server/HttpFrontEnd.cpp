/*
 * Connects Qt HttpServer to a plain request handler. listenOn opens a GuardedTcpServer and binds
 * it, so every connection passes the size gate before QAbstractHttpServer reads it. handleRequest
 * then tells the gate a request was taken, converts the request to a ServerRequest, runs the
 * handler, writes its reply and logs one line. The logging flag lives here and is copied to each
 * guarded listener.
 */
#include "server/HttpFrontEnd.h"
#include "server/GuardedTcpServer.h"
#include "server/QueryValues.h"
#include "server/RequestLog.h"
#include "server/ServerExchange.h"
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrl>

namespace {
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        // Any other method is named UNKNOWN, both in the request and in the log.
        return "UNKNOWN";
    }
}

ServerRequest plainRequest(const QHttpServerRequest &request)
{
    ServerRequest plain;
    plain.method = methodName(request.method());
    const QUrl url = request.url();
    // The path is kept percent-encoded; the fully encoded form is ASCII, so toLatin1 loses
    // nothing.
    plain.path = url.path(QUrl::FullyEncoded).toLatin1();
    plain.query = url.query(QUrl::FullyEncoded).toLatin1();
    plain.contentType = request.value(QByteArrayLiteral("Content-Type"));
    plain.cookie = request.value(QByteArrayLiteral("Cookie"));
    plain.body = request.body();
    return plain;
}

// The query's key names without their values: enough to tell requests apart
// in the log, and nothing a user typed.
QByteArray loggedTarget(const ServerRequest &request)
{
    const std::optional<QueryValues> query = QueryValues::parse(request.query);
    QByteArray target = request.path;
    // A query that QueryValues can't parse is logged as the bare path.
    if (query && !query->keyNames().isEmpty())
        target += '?' + query->keyNames();
    return target;
}
} // namespace

HttpFrontEnd::HttpFrontEnd(Handler handler, qint64 maxBodyBytes, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)), m_maxBody(maxBodyBytes)
{
}

quint16 HttpFrontEnd::listenOn(const QHostAddress &address, quint16 port, QString *error)
{
    auto *tcp = new GuardedTcpServer(m_maxBody, this);
    if (!tcp->listen(address, port)) {
        *error = tcp->errorString();
        delete tcp;
        return 0;
    }
    // setLogging reaches only listeners already bound, so a new one takes the current flag here.
    tcp->setLogging(m_logging);
    bind(tcp);
    return tcp->serverPort();
}

void HttpFrontEnd::setLogging(bool on)
{
    m_logging = on;
    for (QTcpServer *server : servers()) {
        if (auto *guarded = qobject_cast<GuardedTcpServer *>(server))
            guarded->setLogging(on);
    }
}

bool HttpFrontEnd::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    // Records the bytes still waiting behind this request, so the gate's next readyRead skips them
    // instead of counting them again.
    GuardedTcpServer::requestTaken(socket);
    const ServerRequest plain = plainRequest(request);
    const ServerReply reply = m_handler(plain);

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader(QByteArrayLiteral("Content-Type"), reply.contentType);
    responder.writeHeader(QByteArrayLiteral("Content-Length"),
                          QByteArray::number(reply.body.size()));
    // The handler's own headers follow Content-Type and Content-Length.
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeBody(reply.body);

    if (m_logging)
        RequestLog::write(plain.method, loggedTarget(plain), reply.status,
                          timer.nsecsElapsed() / 1e6);
    // Returning true tells QAbstractHttpServer the request was answered, so it does not fall back
    // to missingHandler.
    return true;
}

void HttpFrontEnd::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is handled above.
}
