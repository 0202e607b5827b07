/*
 * Collects a GET reply's body in memory as readyRead fires, then either fails with one error
 * string or stores the body. bytesArrived reads everything available, skips the bytes of a non-2xx
 * reply, and fails the download at once when the cap would be passed. replyFinished drains the
 * last bytes, classifies the reply with failureOfReply and drops it. Only when there is no failure
 * does it parse the body and write it atomically. report is the single exit: it ignores a second
 * report, frees the body, logs, emits and schedules deletion.
 */
#include "cloud/CloudDownload.h"

#include "cloud/AbandonReply.h"
#include "model/AtomicWriter.h"
#include "model/ParameterOrderFile.h"

#include <QDebug>
#include <QLocale>

#include <QNetworkReply>

#include <optional>

namespace {
// Empty when the reply carries no HTTP status, as when the connection never produced a response.
std::optional<int> statusOf(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeIecFormat);
}
} // namespace

CloudDownload::CloudDownload(QNetworkReply *reply, const QString &destinationPath, qint64 sizeCap,
                             QObject *parent)
    : QObject(parent), m_reply(reply), m_destination(destinationPath),
      m_url(QString::fromUtf8(reply->url().toEncoded())), m_sizeCap(sizeCap)
{
    connect(reply, &QNetworkReply::readyRead, this, &CloudDownload::bytesArrived);
    connect(reply, &QNetworkReply::finished, this, &CloudDownload::replyFinished);
}

CloudDownload::~CloudDownload()
{
    dropReply();
}

void CloudDownload::cancel()
{
    dropReply();
    report(QStringLiteral("the download was cancelled"));
}

void CloudDownload::bytesArrived()
{
    // A reply aborted by its time-out is closed and has nothing left to read.
    if (!m_reply || !m_reply->isOpen())
        return;
    const QByteArray bytes = m_reply->readAll();
    // An error page is not kept: it only says what the status says.
    const std::optional<int> status = statusOf(*m_reply);
    if (status && !isSuccess(*status))
        return;
    // With a cap of 16 MiB and 16 MiB already held, one more byte fails; reaching the cap exactly
    // is still accepted.
    if (m_body.size() + bytes.size() > m_sizeCap) {
        dropReply();
        report(QStringLiteral("the file is larger than %1").arg(sizeText(m_sizeCap)));
        return;
    }
    m_body.append(bytes);
}

void CloudDownload::replyFinished()
{
    if (!m_reply)
        return;
    // Reads what readyRead left behind; this may pass the cap and report, hence the check that
    // follows.
    bytesArrived();
    if (m_finished)
        return;
    const QString failure = failureOfReply();
    dropReply();
    report(failure.isEmpty() ? storeBody() : failure);
}

QString CloudDownload::failureOfReply() const
{
    const std::optional<int> status = statusOf(*m_reply);
    if (status && !isSuccess(*status)) {
        const QString phrase =
            m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // trimmed drops the trailing space when no reason phrase came, giving for example "the
        // server answered 404".
        return QStringLiteral("the server answered %1 %2").arg(*status).arg(phrase).trimmed();
    }
    switch (m_reply->error()) {
    case QNetworkReply::NoError:
        return status ? QString() : QStringLiteral("the server sent no HTTP reply");
    case QNetworkReply::OperationCanceledError: // what the transfer time-out aborts with
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the server stopped sending (time-out)");
    default:
        return m_reply->errorString();
    }
}

QString CloudDownload::storeBody()
{
    // The file goes where Logic Pro will read it: only a dictionary may land there.
    const ParameterOrderFile::ReadResult file =
        ParameterOrderFile::parse(m_body, QStringLiteral("the downloaded file"));
    if (!file.ok())
        return file.error;
    const QString error = AtomicWriter::standard().write(m_destination, m_body);
    return error.isEmpty() ? QString()
                           : QStringLiteral("cannot write %1: %2").arg(m_destination, error);
}

void CloudDownload::report(const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    // The body is freed as soon as it has been stored or rejected.
    m_body.clear();
    if (error.isEmpty())
        qInfo().noquote() << "downloadDidFinish";
    else
        qWarning().noquote() << "Download failed! Error -" << error << m_url;
    emit finished(error.isEmpty(), error, m_url);
    deleteLater();
}

void CloudDownload::dropReply()
{
    abandonReply(m_reply, this);
}
