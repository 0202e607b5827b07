#pragma once

#include <QByteArray>

// libplist walks a tree by recursion and copies shared binary objects, so a
// file nested thousands of levels deep overflows the stack, and a small
// binary file whose objects share children can stand for billions of nodes.
// Both are refused here, before libplist sees the bytes.
namespace PlistShapeGuard {
constexpr int MaxDepth = 256;
constexpr quint64 MaxNodes = 5'000'000;

// True when the bytes, as XML or binary, nest no deeper than MaxDepth and
// (binary) expand to no more than MaxNodes nodes. Bytes that are not a
// property list at all pass: libplist turns them down itself.
bool acceptable(const QByteArray &bytes);
bool xmlAcceptable(const QByteArray &bytes);
bool binaryAcceptable(const QByteArray &bytes);
} // namespace PlistShapeGuard
