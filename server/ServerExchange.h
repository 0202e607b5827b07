#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
// One request as the community server sees it, free of any socket, so the
// whole handling can be driven (and fuzzed) from plain bytes.
struct ServerRequest
{
    QByteArray method;      // "GET", "POST", ...
    QByteArray path;        // percent-encoded, as sent: "/checkuser.php"
    QByteArray query;       // percent-encoded, without the '?'
    QByteArray contentType; // the Content-Type header
    QByteArray cookie;      // the Cookie header
    QByteArray body;
};

struct ServerReply
{
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // beyond Content-Type
};
