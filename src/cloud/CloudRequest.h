#pragma once

#include <QByteArray>
#include <QUrl>

// One request to the community cloud, built but not sent yet. The cloud's
// calls are all POSTs; only the upload carries a body of its own.
struct CloudRequest
{
    QUrl url;
    QByteArray contentType; // empty: the request sends no Content-Type
    QByteArray body;        // empty for every call but the upload
};
