#pragma once

#include "mapping/MappingState.h"
#include "panel/ControlTable.h"

#include <QString>

#include <array>

// What the front panel shows for one page: the text and tooltip under each
// control (indexed by control number), the page texts and the warning.
struct PanelContent
{
    std::array<QString, ControlTable::ControlCount> labelText;
    std::array<QString, ControlTable::ControlCount> toolTip;
    std::array<int, ControlTable::ControlCount> slot; // slot shown, -1 for none
    QString pageText;        // lab_PageCurrentlyDisplayed
    QString totalPagesText;  // labTotalPagesIndicator
    bool pageLimitWarning = false;

    PanelContent();

    // Fills every label from the layout for `page`. Slots outside the layout
    // read as empty, so a page outside the mapping never reads past it.
    static PanelContent forPage(const MappingState &state, int page);
    // Labels 1..(last-first+1) of the family whose labels are named
    // `prefix`1, `prefix`2, ... (vxControl, vx_lab_Btn, vx_lab_Fade, ...)
    // from slots first..last.
    void writeKnobLabel(const QVector<ParameterEntry> &slotList, qint64 first, qint64 last,
                        const char *prefix);
};
