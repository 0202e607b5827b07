#pragma once

#include <QNetworkReply>
#include <QPointer>

// Lets go of a reply for good: `listener` hears nothing more from it, the
// transfer stops and the reply goes once control is back in the event loop.
inline void abandonReply(QPointer<QNetworkReply> &reply, QObject *listener)
{
    if (!reply)
        return;
    QNetworkReply *abandoned = reply;
    reply = nullptr;
    // Aborting makes the reply report once more; nobody listens any longer.
    abandoned->disconnect(listener);
    abandoned->abort();
    abandoned->deleteLater();
}
