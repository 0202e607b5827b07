#include "server/GuardedTcpServer.h"
#include "server/RequestLog.h"
#include "server/RequestSizeGate.h"
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace {
int statusCode(RequestSizeGate::Verdict verdict)
{
    switch (verdict) {
    case RequestSizeGate::Verdict::BodyTooLarge:
        return 413;
    case RequestSizeGate::Verdict::HeadTooLarge:
        return 431;
    case RequestSizeGate::Verdict::LengthRequired:
        return 411;
    case RequestSizeGate::Verdict::Malformed:
    case RequestSizeGate::Verdict::Pass:
        break;
    }
    return 400;
}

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

// The gate of one connection, a child of its socket.
class SizeWatch : public QObject
{
public:
    static constexpr char Name[] = "requestSizeWatch";
    SizeWatch(qint64 maxBody, QTcpSocket *socket) : QObject(socket), gate(maxBody)
    {
        setObjectName(QLatin1String(Name));
    }
    static SizeWatch *of(QTcpSocket *socket)
    {
        return static_cast<SizeWatch *>(
            socket->findChild<QObject *>(QLatin1String(Name), Qt::FindDirectChildrenOnly));
    }

    RequestSizeGate gate;
    // How many of the bytes waiting in the socket the gate has seen: the
    // HTTP layer reads every byte it is given, except after a whole request.
    qint64 seenWaiting = 0;
};

// A client still sending the body it announced would have its connection
// reset by a plain close, and a reset throws away the refusal before the
// client has read it. So the refusal goes out, then only the sending half
// is shut; whatever still arrives is drained and dropped until the client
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
    auto *watch = new SizeWatch(m_maxBody, socket);
    const qint64 maxBody = m_maxBody;
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, watch, maxBody] {
        RequestSizeGate &gate = watch->gate;
        if (gate.verdict() != RequestSizeGate::Verdict::Pass) {
            socket->read(socket->bytesAvailable()); // drained, never kept
            return;
        }
        const QByteArray waiting = socket->peek(socket->bytesAvailable());
        const qint64 seen = qMin<qint64>(watch->seenWaiting, waiting.size());
        watch->seenWaiting = 0;
        const RequestSizeGate::Verdict verdict =
            gate.feed(waiting.constData() + seen, waiting.size() - seen);
        if (verdict == RequestSizeGate::Verdict::Pass)
            return;
        socket->read(socket->bytesAvailable());
        socket->write(refusal(verdict, maxBody));
        if (m_logging)
            RequestLog::writeFromRequestLine(gate.requestLine(), statusCode(verdict));
        closeAfterRefusal(socket);
    });
    addPendingConnection(socket);
}

void GuardedTcpServer::requestTaken(QTcpSocket *socket)
{
    if (SizeWatch *watch = SizeWatch::of(socket))
        watch->seenWaiting = socket->bytesAvailable();
}
