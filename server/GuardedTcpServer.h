#pragma once
#include <QTcpServer>
// A listening socket whose connections pass a RequestSizeGate before the
// HTTP layer reads them: a request that announces too large a body, or none
// at all, is answered and closed here, its bytes drained and dropped.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    GuardedTcpServer(qint64 maxBodyBytes, QObject *parent = nullptr);

    // To be called when the HTTP layer has taken a whole request off one of
    // these connections. It leaves the bytes after that request waiting and
    // signals readyRead for them again; the gate has seen them already and
    // must not count them twice.
    static void requestTaken(QTcpSocket *socket);
    // Refusals made here are logged like the requests the HTTP layer answers.
    void setLogging(bool on) { m_logging = on; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    qint64 m_maxBody;
    bool m_logging = true;
};
