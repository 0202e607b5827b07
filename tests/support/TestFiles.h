#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small helpers to lay out folder trees and parameter-order files in a
// temporary folder.
namespace TestFiles {
// Creates the parent folders and writes the bytes; fails the test on error.
bool write(const QString &path, const QByteArray &bytes);
QByteArray read(const QString &path);
bool makeDir(const QString &path);

// An XML property list with the given order list and, optionally, a unique
// list and a mode list (keys left out when the pointer is null).
QByteArray orderPlist(const QStringList &order, const QStringList *unique = nullptr,
                      const QStringList *mode = nullptr);
QString xmlEscaped(const QString &text);
QString fixture(const QString &name);
} // namespace TestFiles

namespace TestFiles {
// Where the scan finds a Logic plug-in's parameter-order file below `home`.
QString logicPluginFile(const QString &home, const QString &plugin);
} // namespace TestFiles
