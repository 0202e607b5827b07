/*
 * Builds what the front panel shows for one page from the mapping's slot list. The constructor
 * starts every label and tooltip as a dash and every slot as -1. writeKnobLabel then fills one
 * family of labels from a run of slots, so any control that no call reaches keeps the dash.
 */
#include "panel/PanelContent.h"

#include "mapping/PageGeometry.h"

namespace {
const QString Dash = QStringLiteral("-");
} // namespace

PanelContent::PanelContent()
{
    labelText.fill(Dash);
    toolTip.fill(Dash);
    slot.fill(-1);
}

void PanelContent::writeKnobLabel(const QVector<ParameterEntry> &slotList, qint64 first,
                                  qint64 last, const char *prefix)
{
    const LabelFamily *family = nullptr;
    // The loop does not stop at a match, so if prefixes repeat the last family wins; an unknown
    // prefix writes nothing.
    for (const LabelFamily &candidate : ControlTable::families()) {
        if (qstrcmp(candidate.labelPrefix, prefix) == 0)
            family = &candidate;
    }
    if (!family)
        return;
    // Label k of the family shows slot first + k - 1; there are no more
    // labels than the family has.
    for (qint64 s = first; s <= last && s - first < family->count; ++s) {
        const qint64 control = family->firstControl + (s - first);
        const bool inLayout = s >= 0 && s < slotList.size();
        labelText[control] = inLayout ? slotList[s].parameter : Dash;
        toolTip[control] = labelText[control];
        slot[control] = inLayout ? static_cast<int>(s) : -1;
    }
}

PanelContent PanelContent::forPage(const MappingState &state, int page)
{
    PanelContent panel;
    const auto &slotList = state.slotList;
    const bool onPage = page >= 1 && page <= state.pageCount;
    if (PageGeometry::isInstrument(state.pluginMode)) {
        // Slots 12 to 36 fill these three families the same way on every instrument page, capped
        // by each family's count.
        panel.writeKnobLabel(slotList, 12, 20, "vx_lab_Fade");
        panel.writeKnobLabel(slotList, 21, 28, "vx_lab_Enc");
        panel.writeKnobLabel(slotList, 29, 36, "vx_lab_LED");
        // A page outside the mapping has no encoders or buttons to show.
        if (onPage) {
            // Page 1 uses slots 0 to 11, and page p from 2 on starts at 12p + 13: page 2 uses 37
            // to 48, page 3 uses 49 to 60. qint64 keeps large page numbers from overflowing.
            const qint64 f = page == 1 ? 0 : 12 * qint64(page) + 13;
            panel.writeKnobLabel(slotList, f, f + 7, "vxControl");
            panel.writeKnobLabel(slotList, f + 8, f + 11, "vx_lab_Btn");
        }
        panel.pageText = page == 1 ? QStringLiteral("Home Page")
                                   : QStringLiteral("Controls %1 of %2")
                                         .arg(qint64(page) - 1)
                                         .arg(qint64(state.pageCount) - 1);
    } else {
        // Eight slots per page: page 2 shows slots 8 to 15.
        if (onPage)
            panel.writeKnobLabel(slotList, 8 * (qint64(page) - 1), 8 * qint64(page) - 1,
                                 "vxControl");
        panel.pageText = QStringLiteral("Page %1 of %2").arg(page).arg(state.pageCount);
    }
    panel.totalPagesText = state.pageCount < 2
                               ? QStringLiteral("%1 Page").arg(state.pageCount)
                               : QStringLiteral("%1 Pages").arg(state.pageCount);
    panel.pageLimitWarning = PageGeometry::isInstrument(state.pluginMode) && state.pageCount >= 26;
    return panel;
}
