/*
 * Builds what the front panel shows for one page of a mapping. Each control's label and slot come
 * from the controller layout's slot for that mode, page and control, and the page texts and
 * warning come from the mapping's page count. The constructor sets every label to a dash and every
 * slot to -1, so any control the loop skips reads as empty.
 */
#include "model/PanelContent.h"

namespace {
const QString Dash = QStringLiteral("-");
// Beyond this many pages the controller cannot page through an instrument.
constexpr int PageLimit = 25;
} // namespace

PanelContent::PanelContent()
{
    labelText.fill(Dash);
    slot.fill(-1);
}

PanelContent PanelContent::forPage(const Mapping &mapping, int page)
{
    using namespace ControllerLayout;
    PanelContent panel;
    // A page below 1 or above pageCount drops only the paged controls; controls that do not follow
    // the page are still filled.
    const bool onPage = page >= 1 && page <= mapping.pageCount;
    for (int control = 0; control < ControlCount; ++control) {
        // A page outside the mapping has no paged controls to show.
        if (followsPage(mapping.mode, control) && !onPage)
            continue;
        const int s = slotOfControl(mapping.mode, page, control);
        // A negative slot, or one past the end of slotList, leaves the control's dash and -1 in
        // place.
        if (s < 0 || s >= mapping.slotList.size())
            continue;
        panel.labelText[control] = mapping.slotList[s].parameter;
        panel.slot[control] = s;
    }
    if (isInstrument(mapping.mode)) {
        // For an instrument, page 1 is the home page and later pages count from 1. For example,
        // page 3 with pageCount 5 reads "Controls 2 of 4". The subtraction is done in 64 bits, so
        // it cannot overflow int.
        panel.pageText = page == 1 ? QStringLiteral("Home Page")
                                   : QStringLiteral("Controls %1 of %2")
                                         .arg(qint64(page) - 1)
                                         .arg(qint64(mapping.pageCount) - 1);
    } else {
        panel.pageText = QStringLiteral("Page %1 of %2").arg(page).arg(mapping.pageCount);
    }
    // A count of 0 or 1 takes the singular "Page".
    panel.totalPagesText = mapping.pageCount < 2
                               ? QStringLiteral("%1 Page").arg(mapping.pageCount)
                               : QStringLiteral("%1 Pages").arg(mapping.pageCount);
    panel.pageLimitWarning = isInstrument(mapping.mode) && mapping.pageCount > PageLimit;
    return panel;
}
