/*
 * Builds a Layout from a parameter-order file. read loads the file, fromRoot takes the mode
 * element and the two string lists out of it, and fromLists turns those into the parameter list
 * and the paged slot mapping. The mode is the forced one if given, else the stored one, else a
 * guess from the parameter names, else insert/effect. A read error is stored in the Layout and
 * does not stop it from being built.
 */
#include "model/MappingReader.h"

#include "model/ControllerLayout.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"

#include <cmath>
#include <cstdlib>

std::optional<QString> MappingReader::modeElement(const PlistNode &root)
{
    if (!root)
        return std::nullopt;
    plist_t list = plist_dict_get_item(root.get(), PlistKeys::VexlanCSMode);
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
        // Whole reals below 1e15 print as integer digits, so 1.0 reads as "1" and counts as a
        // mode; other reals keep their fractional text.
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

std::optional<PluginMode> MappingReader::storedMode(const std::optional<QString> &firstModeElement)
{
    // Only the exact texts "1" and "0" name a mode; any other text, or no element at all, leaves
    // the choice to the guess.
    if (firstModeElement == QLatin1String("1"))
        return PluginMode::Instrument;
    if (firstModeElement == QLatin1String("0"))
        return PluginMode::InsertEffect;
    return std::nullopt;
}

QVector<ParameterEntry> MappingReader::parameterRows(const QStringList &unique,
                                                     std::optional<PluginMode> &mode)
{
    // The blank entry always comes first, even when the list is empty.
    QVector<ParameterEntry> rows{ParameterEntry::empty()};
    rows.reserve(unique.size() + 1);
    // The guess looks at each raw entry, even one that yields an empty row, and "olume" matches
    // both "Volume" and "volume". A mode that is already set is never changed.
    for (const QString &entry : unique) {
        auto split = ParameterOrderFile::splitEntry(entry);
        // An instrument almost always has a volume; nothing else tells them apart.
        if (!mode && entry.contains(QLatin1String("olume")))
            mode = PluginMode::Instrument;
        ParameterEntry row;
        row.paramNum = std::move(split.paramNum);
        row.parameter = std::move(split.parameter);
        if (!row.isEmpty())
            rows.append(std::move(row));
    }
    return rows;
}

Mapping MappingReader::slotsFromOrder(const QStringList &order, PluginMode mode)
{
    using namespace ControllerLayout;
    const int entries = static_cast<int>(order.size());
    // The page of the last entry sets the page count. 40 instrument entries end at slot 39, which
    // is page (39 - 37) / 12 + 2 = 2; the layout then has 37 + 12 = 49 slots, the last 9 of them
    // blank. No entries still give one page.
    const int lastPage = entries == 0 ? 1 : pageOfSlot(mode, entries - 1);
    Mapping mapping;
    mapping.mode = mode;
    mapping.pageCount = lastPage;
    QVector<ParameterEntry> &slotList = mapping.slotList;
    slotList.reserve(slotCount(mode, lastPage));
    for (int i = 0; i < entries; ++i) {
        auto split = ParameterOrderFile::splitEntry(order[i]);
        ParameterEntry slot;
        slot.paramNum = std::move(split.paramNum);
        slot.parameter = std::move(split.parameter);
        slot.vexlanPage = pageOfSlot(mode, i);
        slot.vexlanControlNo = i;
        slotList.append(std::move(slot));
    }
    // Fill the last page so the layout holds whole pages only.
    for (int i = entries; i < slotCount(mode, lastPage); ++i)
        slotList.append(ParameterEntry::empty(lastPage, i));
    return mapping;
}

MappingReader::Layout MappingReader::read(const QString &path, std::optional<PluginMode> forcedMode)
{
    const ParameterOrderFile::ReadResult file = ParameterOrderFile::read(path);
    Layout layout = fromRoot(file.root, forcedMode);
    layout.error = file.error; // an unreadable file reads as one without keys
    return layout;
}

MappingReader::Layout MappingReader::fromRoot(const PlistNode &root,
                                              std::optional<PluginMode> forcedMode)
{
    return fromLists(
        modeElement(root),
        ParameterOrderFile::stringList(root, PlistKeys::VexlanCSUnique).value_or(QStringList()),
        ParameterOrderFile::stringList(root, PlistKeys::ControlSurfaceParameterOrder)
            .value_or(QStringList()),
        forcedMode);
}

MappingReader::Layout MappingReader::fromLists(const std::optional<QString> &modeElement,
                                               const QStringList &unique, const QStringList &order,
                                               std::optional<PluginMode> forcedMode)
{
    Layout layout;
    std::optional<PluginMode> mode = forcedMode ? forcedMode : storedMode(modeElement);
    // parameterRows may set the mode by its guess, so it has to run before slotsFromOrder reads
    // the mode.
    layout.parameters = parameterRows(unique, mode);
    layout.mapping = slotsFromOrder(order, mode.value_or(PluginMode::InsertEffect));
    return layout;
}
