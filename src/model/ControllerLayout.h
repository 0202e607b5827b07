#pragma once

#include "model/PluginMode.h"

#include <QString>
#include <QVector>

#include <array>

// The Corvessa front panel as the mapping sees it: which controls there are,
// which of them follow the page on show, how big each page is and which slot
// a control addresses. Everything that turns pages, slots and controls into
// one another asks here.
namespace ControllerLayout {

// Control numbers: encoders 0-7, buttons 8-11, faders 12-20, pan knobs 21-28,
// LED buttons 29-36. In instrument mode a control's number is its slot on
// the home page.
constexpr int ControlCount = 37;

enum class ControlKind { Encoder, Button, Fader, PanKnob, LedButton };

struct ControlFamily
{
    ControlKind kind;
    int firstControl;
    int count;
};

constexpr std::array<ControlFamily, 5> Families{{
    {ControlKind::Encoder, 0, 8},
    {ControlKind::Button, 8, 4},
    {ControlKind::Fader, 12, 9},
    {ControlKind::PanKnob, 21, 8},
    {ControlKind::LedButton, 29, 8},
}};

const ControlFamily &familyOf(int control);
ControlKind kindOf(int control);
// 1-based position of the control within its family ("Fader 3" is 3).
int numberInFamily(int control);
// What the user calls the control: "Encoder 1", "Fader 9", "LED button 3".
QString controlName(int control);

constexpr bool isInstrument(PluginMode mode)
{
    return mode == PluginMode::Instrument;
}
// The home page holds every control in instrument mode; further pages (and
// every page in insert/effect mode) hold the controls that follow the page.
constexpr int EncoderCount = Families[0].count;
constexpr int PagedInstrumentControls = Families[0].count + Families[1].count;
constexpr int homePageSize(PluginMode mode)
{
    return isInstrument(mode) ? ControlCount : EncoderCount;
}
constexpr int pageSize(PluginMode mode)
{
    return isInstrument(mode) ? PagedInstrumentControls : EncoderCount;
}
// First slot of page `page` (1-based).
constexpr int firstSlot(PluginMode mode, int page)
{
    return page <= 1 ? 0 : homePageSize(mode) + (page - 2) * pageSize(mode);
}
constexpr int pageOfSlot(PluginMode mode, int slot)
{
    return slot < homePageSize(mode) ? 1 : (slot - homePageSize(mode)) / pageSize(mode) + 2;
}
// Slots of a layout of `pages` pages.
constexpr int slotCount(PluginMode mode, int pages)
{
    return pages < 1 ? 0 : homePageSize(mode) + (pages - 1) * pageSize(mode);
}
// The mode carries parameters on this control (insert/effect: encoders only).
constexpr bool isAvailable(PluginMode mode, int control)
{
    return control >= 0 && control < homePageSize(mode);
}
// The control shows a slot of the page on show rather than of the home page.
constexpr bool followsPage(PluginMode mode, int control)
{
    return control >= 0 && control < pageSize(mode);
}
// The slot `control` addresses while `page` is on show, or -1 when the mode
// puts nothing on that control.
constexpr int slotOfControl(PluginMode mode, int page, int control)
{
    if (!isAvailable(mode, control))
        return -1;
    if (followsPage(mode, control) && page >= 2)
        return firstSlot(mode, page) + control;
    return control;
}

// One row of the chart: the slots one family of controls shows on one page.
struct Section
{
    int page; // 1-based panel page
    ControlKind kind;
    int firstSlot; // inclusive
    int lastSlot;  // inclusive
};
// Every section of a layout, page by page, in panel order.
QVector<Section> sections(PluginMode mode, int pageCount);

} // namespace ControllerLayout
