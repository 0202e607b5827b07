#pragma once

#include "model/Mapping.h"
#include "model/ParameterEntry.h"
#include "model/PlistNode.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Turns one parameter-order file into the parameter list and the paged slot
// layout, deciding the mode when asked to.
class MappingReader
{
public:
    struct Layout
    {
        QVector<ParameterEntry> parameters; // the blank entry first
        Mapping mapping;
        QString error; // the file could not be read; the layout is then empty
    };

    // With no `forcedMode` the mode comes from the file (its VexlanCSMode, else
    // a guess from the parameter names); otherwise the file is laid out in it.
    static Layout read(const QString &path, std::optional<PluginMode> forcedMode);
    // The same, from a file already read (a dictionary; empty reads as a file without keys).
    static Layout fromRoot(const PlistNode &root, std::optional<PluginMode> forcedMode);
    // The same, from the file's lists already taken out as texts.
    static Layout fromLists(const std::optional<QString> &modeElement, const QStringList &unique,
                            const QStringList &order, std::optional<PluginMode> forcedMode);

    // The text of the first element of VexlanCSMode; numbers count by their text.
    static std::optional<QString> modeElement(const PlistNode &root);

    // Pure steps, for callers that already hold the lists.
    static std::optional<PluginMode> storedMode(const std::optional<QString> &firstModeElement);
    static QVector<ParameterEntry> parameterRows(const QStringList &unique,
                                                 std::optional<PluginMode> &mode);
    static Mapping slotsFromOrder(const QStringList &order, PluginMode mode);
};
