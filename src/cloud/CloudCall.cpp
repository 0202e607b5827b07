/*
 * Wraps one network reply so its owner hears at most one result. When the reply finishes, its body
 * is read as text (empty on cancel or time-out), the reply is dropped, and the text is reported.
 * Cancel and the destructor drop the reply too, and report schedules the call's own deletion.
 */
#include "cloud/CloudCall.h"

#include "cloud/AbandonReply.h"
#include "cloud/CloudRequests.h"

#include <QNetworkReply>

CloudCall::CloudCall(QNetworkReply *reply, QObject *parent) : QObject(parent), m_reply(reply)
{
    connect(reply, &QNetworkReply::finished, this, &CloudCall::replyFinished);
}

CloudCall::~CloudCall()
{
    dropReply();
}

void CloudCall::cancel()
{
    dropReply();
    report(QString());
}

void CloudCall::replyFinished()
{
    if (!m_reply)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    // A time-out is no reply, whatever part of a body came before it.
    const bool gaveUp =
        error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
    const QString text = gaveUp ? QString() : CloudRequests::replyText(m_reply->readAll());
    dropReply();
    report(text);
}

void CloudCall::report(const QString &replyText)
{
    if (m_finished)
        return;
    // Set before emitting, so a listener that calls cancel from its slot gets no second report.
    m_finished = true;
    emit finished(replyText);
    deleteLater();
}

void CloudCall::dropReply()
{
    abandonReply(m_reply, this);
}
