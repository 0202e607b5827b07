#pragma once

#include <QByteArray>
#include <QString>

// libplist walks a tree by recursion and copies shared binary objects, so a
// file nested thousands of levels deep overflows the stack, and a small
// binary file whose objects share children can stand for billions of nodes.
// libplist also keeps a text that holds a NUL character with a length its
// copies do not have, and writes it into XML, which cannot hold one. All of
// these are refused here, before libplist sees the bytes.
namespace PlistShapeGuard {
constexpr int MaxDepth = 256;
// Far more than any plug-in has parameters, and few enough that libplist
// reads the file in a fraction of a second; the stamp or a save must not
// write a file that holds more, or it could not be read again.
constexpr quint64 MaxNodes = 200'000;
// Bytes of text and data once a binary file's shared objects are expanded.
constexpr quint64 MaxPayloadBytes = 64 * 1024 * 1024;

// Why the bytes must not reach libplist ("it is nested deeper than ..."),
// or "" when they may. Bytes that are not a property list at all are
// refused too.
QString problem(const QByteArray &bytes);
bool acceptable(const QByteArray &bytes);
bool xmlAcceptable(const QByteArray &bytes);
bool binaryAcceptable(const QByteArray &bytes);
} // namespace PlistShapeGuard
