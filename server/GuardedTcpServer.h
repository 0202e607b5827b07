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

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    qint64 m_maxBody;
};
