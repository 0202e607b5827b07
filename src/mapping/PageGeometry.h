#pragma once

// Where each page of a layout starts and how big it is. Mode 1 is instrument
// mode (a 37-slot home page, then 12-slot pages), anything else insert/effect
// mode (8-slot pages throughout).
namespace PageGeometry {
constexpr int InstrumentMode = 1;
constexpr int InsertEffectMode = 0;

constexpr bool isInstrument(int mode) { return mode == InstrumentMode; }
constexpr int homePageSize(int mode) { return isInstrument(mode) ? 37 : 8; }
constexpr int pageSize(int mode) { return isInstrument(mode) ? 12 : 8; }
// First slot of page `page` (1-based).
constexpr int firstSlot(int mode, int page)
{
    return page <= 1 ? 0 : homePageSize(mode) + (page - 2) * pageSize(mode);
}
constexpr int pageOfSlot(int mode, int slot)
{
    return slot < homePageSize(mode) ? 1 : (slot - homePageSize(mode)) / pageSize(mode) + 2;
}
constexpr int slotCount(int mode, int pages)
{
    return pages < 1 ? 0 : homePageSize(mode) + (pages - 1) * pageSize(mode);
}
} // namespace PageGeometry
