#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// One library file on its way to a destination path. The body is kept in
// memory up to a size cap and, only when it has arrived whole from a 2xx
// reply and reads as a property-list dictionary, replaces the destination
// as a whole. Any failure leaves the destination as it was. It reports once,
// through `finished`, and deletes itself afterwards: keep it in a QPointer.
class CloudDownload : public QObject
{
    Q_OBJECT
public:
    // Takes charge of `reply`; a body over `sizeCap` bytes fails the download.
    CloudDownload(QNetworkReply *reply, const QString &destinationPath, qint64 sizeCap,
                  QObject *parent);
    ~CloudDownload() override;

    // Gives up: reports a failure now, unless it has reported.
    void cancel();
    bool isFinished() const { return m_finished; }
    QString url() const { return m_url; }
    QString destinationPath() const { return m_destination; }

signals:
    // `error` says why it failed (empty on success); `url` is what was fetched.
    void finished(bool ok, const QString &error, const QString &url);

private:
    void bytesArrived();
    void replyFinished();
    QString failureOfReply() const;
    QString storeBody();
    void report(const QString &error);
    void dropReply();

    QPointer<QNetworkReply> m_reply;
    QString m_destination;
    QString m_url;
    qint64 m_sizeCap;
    QByteArray m_body;
    bool m_finished = false;
};
