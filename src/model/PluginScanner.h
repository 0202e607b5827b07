#pragma once

#include "model/PluginEntry.h"

#include <QString>
#include <QVector>

// Finds every parameter-order file below the user's two plug-in settings
// folders. Symlinked folders are not followed; unreadable folders are skipped.
class PluginScanner
{
public:
    static QString logicSettingsFolder(const QString &home);
    static QString presetsFolder(const QString &home);

    // Both folders below `home`, the Logic folder first.
    static QVector<PluginEntry> scanHome(const QString &home);
    // Appends the rows for one folder tree, in walk order.
    static void checkFiles(const QString &folder, QVector<PluginEntry> &rows);

    static PluginEntry entryForPath(const QString &path);
};
