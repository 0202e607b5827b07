#pragma once
#include <QByteArray>
// One line per request on standard error: method, target, status, time. The
// target is a path with at most the query's key names, never a value, so a
// PIN never reaches a log.
namespace RequestLog {
void write(const QByteArray &method, const QByteArray &target, int status, double milliseconds);
// "POST /vx_upload.php?user=x HTTP/1.1" → the method and the path alone.
void writeFromRequestLine(const QByteArray &requestLine, int status);
} // namespace RequestLog
