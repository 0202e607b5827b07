#pragma once

#include <QString>

// One parameter-order file found by the scan: one row of the plug-in table.
struct PluginEntry
{
    QString type;
    QString plugin;
    QString state = QStringLiteral("Editable");
    QString fileLocation;
};
