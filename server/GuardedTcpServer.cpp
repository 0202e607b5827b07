#include "server/GuardedTcpServer.h"
#include "server/RequestSizeGate.h"
#include <QTcpSocket>
#include <memory>

namespace {
QByteArray refusal(RequestSizeGate::Verdict verdict, qint64 maxBody)
{
    QByteArray status;
    QString text;
    switch (verdict) {
    case RequestSizeGate::Verdict::BodyTooLarge:
        status = "413 Payload Too Large";
        text = QStringLiteral("The upload is larger than the %1 bytes this server accepts. "
                              "Nothing was stored.")
                   .arg(maxBody);
        break;
    case RequestSizeGate::Verdict::HeadTooLarge:
        status = "431 Request Header Fields Too Large";
        text = QStringLiteral("The request's header is too large for this server.");
        break;
    case RequestSizeGate::Verdict::LengthRequired:
        status = "411 Length Required";
        text = QStringLiteral("The request must say how long its body is. Nothing was stored.");
        break;
    case RequestSizeGate::Verdict::Malformed:
    case RequestSizeGate::Verdict::Pass:
        status = "400 Bad Request";
        text = QStringLiteral("The request is malformed. Nothing was stored.");
        break;
    }
    const QByteArray body = text.toUtf8();
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

GuardedTcpServer::GuardedTcpServer(qint64 maxBodyBytes, QObject *parent)
    : QTcpServer(parent), m_maxBody(maxBodyBytes)
{
}

void GuardedTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP layer connects its own reader, so this runs
    // first on every arrival and sees exactly the bytes that reader will take.
    auto gate = std::make_shared<RequestSizeGate>(m_maxBody);
    const qint64 maxBody = m_maxBody;
    connect(socket, &QTcpSocket::readyRead, socket, [socket, gate, maxBody] {
        if (gate->verdict() != RequestSizeGate::Verdict::Pass) {
            socket->read(socket->bytesAvailable()); // drained, never kept
            return;
        }
        const QByteArray arrived = socket->peek(socket->bytesAvailable());
        const RequestSizeGate::Verdict verdict = gate->feed(arrived.constData(), arrived.size());
        if (verdict == RequestSizeGate::Verdict::Pass)
            return;
        socket->read(socket->bytesAvailable());
        socket->write(refusal(verdict, maxBody));
        socket->disconnectFromHost();
    });
    addPendingConnection(socket);
}
