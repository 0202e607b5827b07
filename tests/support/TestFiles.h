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
// Entries "1 <stem> 1", "2 <stem> 2", ... up to `count`.
QStringList numberedEntries(const QString &stem, int count);
// The home of the window tests: "Synth One", an instrument (it has a volume)
// of two pages, and "Acme Delay", an effect of one page.
void writeTwoPlugins(const QString &home);
} // namespace TestFiles
