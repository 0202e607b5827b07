/*
 * Writes one line per request to standard error. Every byte outside printable ASCII becomes '?',
 * and an empty field is shown as '-'.
 */
#include "server/RequestLog.h"
#include <QList>
#include <cstdio>

namespace RequestLog {
namespace {
QByteArray printable(QByteArray text)
{
    for (char &c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    }
    return text.isEmpty() ? QByteArrayLiteral("-") : text;
}
} // namespace

void write(const QByteArray &method, const QByteArray &target, int status, double milliseconds)
{
    std::fprintf(stderr, "%s %s %d %.1f ms\n", printable(method).constData(),
                 printable(target).constData(), status, milliseconds);
}

void writeFromRequestLine(const QByteArray &requestLine, int status)
{
    // simplified() collapses runs of whitespace, so the words are method, target and version. A
    // missing word is empty and is logged as '-'. The query is dropped, the method is capped at 16
    // bytes and the target at 256, and the time is 0.0.
    const QList<QByteArray> words = requestLine.simplified().split(' ');
    const QByteArray method = words.value(0).left(16);
    QByteArray target = words.value(1);
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    write(method, target.left(256), status, 0.0);
}
} // namespace RequestLog
