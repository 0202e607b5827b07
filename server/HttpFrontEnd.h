#pragma once
#include <QAbstractHttpServer>
#include <QHostAddress>
#include <functional>

struct ServerReply;
struct ServerRequest;
class GuardedTcpServer;

// Qt HttpServer's side of the community server: it turns each request into
// a plain ServerRequest, hands it to the handler, writes the reply and logs
// one line (method, path and query keys, status, time; never a value, so
// never a PIN).
class HttpFrontEnd : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<ServerReply(const ServerRequest &)>;
    HttpFrontEnd(Handler handler, qint64 maxBodyBytes, QObject *parent = nullptr);

    // The port listened on (the one chosen when `port` is 0), or 0 with
    // `error` set.
    quint16 listenOn(const QHostAddress &address, quint16 port, QString *error);
    void setLogging(bool on);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    qint64 m_maxBody;
    bool m_logging = true;
};
