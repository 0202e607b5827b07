#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// One call to the cloud on its way. It reports once, through `finished`, with
// the reply's body as text; no reply at all (no connection, a time-out, a
// cancel) and a body that is not UTF-8 report the empty text. The reply's
// status and headers are not looked at: an error page's body is its text.
// The call deletes itself after reporting: keep it in a QPointer.
class CloudCall : public QObject
{
    Q_OBJECT
public:
    // Takes charge of `reply`.
    CloudCall(QNetworkReply *reply, QObject *parent);
    ~CloudCall() override;

    // Gives up waiting: reports the empty text now, unless it has reported.
    void cancel();
    bool isFinished() const { return m_finished; }

signals:
    void finished(const QString &replyText);

private:
    void replyFinished();
    void report(const QString &replyText);
    void dropReply();

    QPointer<QNetworkReply> m_reply;
    bool m_finished = false;
};
