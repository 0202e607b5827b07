#pragma once

#include "mapping/ParameterEntry.h"

#include <QString>
#include <QVector>

// The editor's state that outlives one action. One instance lives as long as
// the window; nothing of it survives the run.
struct MappingState
{
    int pluginMode = 0;                // 1 instrument, 0 insert/effect
    QVector<ParameterEntry> slotList;  // one record per control slot, all pages
    int pageCount = 0;
    int currentPage = 0;               // 1-based page on the panel
    QString chartHtml;
    QString loggedInUser = QStringLiteral("NOONEHERE");
};
