#pragma once

#include "model/ParameterEntry.h"
#include "model/PluginMode.h"

#include <QVector>

// A plug-in's layout on the controller: the mode and one entry per slot over
// all pages. A layout holds whole pages only.
struct Mapping
{
    PluginMode mode = PluginMode::InsertEffect;
    QVector<ParameterEntry> slotList;
    int pageCount = 0;

    bool isEmpty() const { return pageCount < 1 || slotList.isEmpty(); }
    friend bool operator==(const Mapping &a, const Mapping &b)
    {
        return a.mode == b.mode && a.pageCount == b.pageCount && a.slotList == b.slotList;
    }
    friend bool operator!=(const Mapping &a, const Mapping &b) { return !(a == b); }
};
