/*
 * Reads a parameter-order file into a Layout: the parameter rows from VexlanCSUnique, a mode, and
 * the paged slot list from ControlSurfaceParameterOrder. When the caller asks, read takes the mode
 * from the file's first VexlanCSMode element; otherwise it keeps the caller's mode. If no mode is
 * found that way, parameterRows may set one from the parameter names. slotsFromOrder then pages
 * the order list by the final mode. A missing list reads as empty, so an unreadable file still
 * yields the blank parameter and one page of blank slots.
 */
#include "mapping/MappingReader.h"

#include "mapping/PageGeometry.h"
#include "mapping/ParameterOrderFile.h"
#include "mapping/PlistKeys.h"

#include <cmath>
#include <cstdlib>

namespace {
// The text of the first element of VexlanCSMode; numbers count by their text.
std::optional<QString> firstModeElement(const PlistNode &root)
{
    // An empty root (the file was not read) holds no mode.
    if (!root)
        return std::nullopt;
    plist_t list = plist_dict_get_item(root.get(), PlistKeys::VexlanCSMode);
    // A missing key, a value that is not an array, and an empty array all mean no stored mode.
    if (!list || plist_get_node_type(list) != PLIST_ARRAY || plist_array_get_size(list) == 0)
        return std::nullopt;
    plist_t first = plist_array_get_item(list, 0);
    switch (plist_get_node_type(first)) {
    case PLIST_STRING:
        return PlistValues::stringValue(first);
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(first, &value);
        return QString::number(static_cast<qlonglong>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(first, &value);
        // A whole real such as 1.0 reads as "1", the same as an integer or the text "1". A real
        // such as 1.5 keeps its decimals and so matches no mode.
        if (std::floor(value) == value && std::fabs(value) < 1e15)
            return QString::number(static_cast<qlonglong>(value));
        return QString::number(value);
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(first, &value);
        return value ? QStringLiteral("1") : QStringLiteral("0");
    }
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<int> MappingReader::storedMode(const std::optional<QString> &firstModeElement)
{
    // Only the exact texts "1" and "0" count; any other text leaves the mode to the names or to
    // the default.
    if (firstModeElement == QLatin1String("1"))
        return PageGeometry::InstrumentMode;
    if (firstModeElement == QLatin1String("0"))
        return PageGeometry::InsertEffectMode;
    return std::nullopt;
}

QVector<ParameterEntry> MappingReader::parameterRows(const QStringList &unique,
                                                     std::optional<int> &mode)
{
    // The blank entry always comes first, even when the list is empty; the reserve counts it.
    QVector<ParameterEntry> rows{ParameterEntry::empty()};
    rows.reserve(unique.size() + 1);
    for (const QString &entry : unique) {
        const auto split = ParameterOrderFile::splitEntry(entry);
        // An instrument almost always has a volume; nothing else tells them apart.
        if (!mode && entry.contains(QLatin1String("olume")))
            mode = PageGeometry::InstrumentMode;
        ParameterEntry row;
        row.paramNum = split.paramNum;
        row.parameter = split.parameter;
        // Entries that split to blank are dropped, so the leading row stays the only blank one.
        if (!row.isEmpty())
            rows.append(row);
    }
    return rows;
}

QVector<ParameterEntry> MappingReader::slotsFromOrder(const QStringList &order, int mode,
                                                      int *pageCount)
{
    using namespace PageGeometry;
    const int entries = static_cast<int>(order.size());
    // Example: in instrument mode, 40 entries put the last slot (39) on page (39-37)/12+2 = 2.
    // That gives slotCount 37+12 = 49, so slots 40 to 48 are padded and pageCount is 2. An empty
    // order gives page 1.
    const int lastPage = entries == 0 ? 1 : pageOfSlot(mode, entries - 1);
    QVector<ParameterEntry> slotList;
    slotList.reserve(slotCount(mode, lastPage));
    for (int i = 0; i < entries; ++i) {
        const auto split = ParameterOrderFile::splitEntry(order[i]);
        ParameterEntry slot;
        slot.paramNum = split.paramNum;
        slot.parameter = split.parameter;
        slot.vexlanPage = pageOfSlot(mode, i);
        // The control number is the slot's index across all pages, not within its page.
        slot.vexlanControlNo = i;
        slotList.append(slot);
    }
    // Fill the last page so the layout holds whole pages only.
    for (int i = entries; i < slotCount(mode, lastPage); ++i)
        slotList.append(ParameterEntry::empty(lastPage, i));
    if (pageCount)
        *pageCount = lastPage;
    return slotList;
}

MappingReader::Layout MappingReader::read(const QString &path, int checkMode, int currentMode)
{
    Layout layout;
    ParameterOrderFile::ReadResult file = ParameterOrderFile::read(path);
    layout.error = file.error; // an unreadable file reads as one without keys

    std::optional<int> mode;
    // Any checkMode other than 1 keeps currentMode; because mode is then set, the names cannot
    // change it.
    if (checkMode == 1)
        mode = storedMode(firstModeElement(file.root));
    else
        mode = currentMode;

    const QStringList unique =
        ParameterOrderFile::stringList(file.root, PlistKeys::VexlanCSUnique).value_or(QStringList());
    layout.parameters = parameterRows(unique, mode);
    // A mode still unresolved falls back to insert/effect.
    layout.mode = mode.value_or(PageGeometry::InsertEffectMode);

    const QStringList order =
        ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder)
            .value_or(QStringList());
    // Paging follows the final mode, so the same order list gives different pages in the two
    // modes.
    layout.slotList = slotsFromOrder(order, layout.mode, &layout.pageCount);
    return layout;
}
