#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QVector>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 standing in for the community cloud.
// It records every request as it came over the wire and answers each path
// from a script: a body with a status, a dropped connection, or no answer.
// Every answer closes its connection, so each request has one of its own.
// Request bodies are read by their Content-Length (Qt's client sends one).
class FakeCloudServer : public QObject
{
    Q_OBJECT
public:
    // One request, byte for byte as the client sent it.
    struct Request
    {
        QByteArray method;                            // "POST", "GET", ...
        QByteArray target;                            // the request-target as sent, "/a.php?x=1"
        QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
        QByteArray body;                              // the Content-Length bytes after the head

        // The target up to the "?", still encoded: what the script is keyed by.
        QByteArray path() const;
        // The first value of a header (name in any case); null when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const { return !header(name).isNull(); }
    };

    // How the server answers one path.
    struct Answer
    {
        enum class Kind {
            Reply, // send `status` and `body`, then close
            Drop,  // close the connection without a word
            Stall, // keep the connection open and never answer
        };
        Kind kind = Kind::Reply;
        int status = 200;                                    // Reply: the status line's code
        QByteArray body;                                     // Reply: the body, sent as is
        QByteArray contentType = "text/html; charset=UTF-8"; // Reply: the Content-Type sent

        // The three kinds, ready made.
        static Answer reply(const QByteArray &body, int status = 200);
        static Answer drop();
        static Answer stall();
    };

    // Not listening yet: script it, then call listen().
    explicit FakeCloudServer(QObject *parent = nullptr);
    // Closes every connection, stalled ones too.
    ~FakeCloudServer() override;

    // Starts listening on 127.0.0.1 on a free port; false when it cannot.
    bool listen();
    // "http://127.0.0.1:<port>/": the cloud base URL that reaches this server.
    QString baseUrl() const;
    // The port listened on (0 before listen()).
    quint16 port() const { return m_server.serverPort(); }

    // Answers requests whose path (as sent, without the query) is `path`,
    // e.g. "/checkuser.php"; unscripted paths get a 404 with a short body.
    void setAnswer(const QByteArray &path, const Answer &answer);
    // Every request received so far, oldest first.
    const QVector<Request> &requests() const { return m_requests; }
    // Forgets the requests received so far.
    void clearRequests() { m_requests.clear(); }

signals:
    // A whole request has arrived (it is the last of requests()).
    void requestReceived();

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_script;
    QHash<QTcpSocket *, QByteArray> m_pending; // bytes of requests not yet whole
    QVector<Request> m_requests;
};
