#pragma once

#include "model/ControllerLayout.h"
#include "model/Mapping.h"

#include <QString>

#include <array>

// What the front panel shows for one page: the parameter name under each
// control (indexed by control number), the slot it shows, the page texts and
// the page-limit warning.
struct PanelContent
{
    std::array<QString, ControllerLayout::ControlCount> labelText;
    std::array<int, ControllerLayout::ControlCount> slot; // slot shown, -1 for none
    QString pageText;                                     // lab_PageCurrentlyDisplayed
    QString totalPagesText;                               // labTotalPagesIndicator
    bool pageLimitWarning = false;

    PanelContent();

    // Fills every label from the mapping for `page`. Slots outside the
    // mapping read as empty, so a page outside it never reads past it.
    static PanelContent forPage(const Mapping &mapping, int page);
};
