#include "server/GuardedTcpServer.h"
#include "server/RequestSizeGate.h"
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <sys/socket.h>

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

// A client still sending the body it announced would have its connection
// reset by a plain close, and a reset throws away the refusal before the
// client has read it. So the refusal goes out, then only the sending half
// is shut; whatever still arrives is dropped unread (above) until the client
// hangs up, or for a few seconds at most.
void closeAfterRefusal(QTcpSocket *socket)
{
    constexpr int LingerMs = 5000;
    const auto shutSendingHalf = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, shutSendingHalf);
    socket->flush();
    shutSendingHalf();
    QTimer::singleShot(LingerMs, socket, [socket] { socket->abort(); });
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
    // A reply goes out in several writes; without this, the last small one
    // waits for the client's delayed acknowledgement (40 ms on Linux).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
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
        closeAfterRefusal(socket);
    });
    addPendingConnection(socket);
}
