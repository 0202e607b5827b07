#pragma once

#include "mapping/ParameterEntry.h"
#include "mapping/PlistNode.h"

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
        int mode = 0;
        QVector<ParameterEntry> slotList;
        int pageCount = 1;
        QString error; // the file could not be read; the layout is then empty
    };

    // With checkMode 1 the mode comes from the file; otherwise `currentMode` stays.
    static Layout read(const QString &path, int checkMode, int currentMode);
    // The same, from a file already read (a dictionary; empty reads as a file without keys).
    static Layout fromRoot(const PlistNode &root, int checkMode, int currentMode);
    // The same, from the file's lists already taken out as texts.
    static Layout fromLists(const std::optional<QString> &modeElement, const QStringList &unique,
                            const QStringList &order, int checkMode, int currentMode);

    // The text of the first element of VexlanCSMode; numbers count by their text.
    static std::optional<QString> modeElement(const PlistNode &root);

    // Pure steps, for callers that already hold the lists.
    static std::optional<int> storedMode(const std::optional<QString> &firstModeElement);
    static QVector<ParameterEntry> parameterRows(const QStringList &unique,
                                                 std::optional<int> &mode);
    static QVector<ParameterEntry> slotsFromOrder(const QStringList &order, int mode,
                                                  int *pageCount);
};
