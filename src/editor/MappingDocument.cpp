/*
 * Holds the one loaded mapping and applies every change to it; each mutator that accepts its
 * arguments emits changed once. Slot mutators ignore indexes outside slotList. Page mutators turn
 * page numbers into slot ranges through ControllerLayout::firstSlot and pageSize for the mapping's
 * mode. Commands are pushed onto the owned undo stack from outside. The stack's clean state is
 * forwarded as unsavedEditsChanged, and load clears the stack so that its history never spans two
 * mappings.
 */
#include "editor/MappingDocument.h"

#include "model/ControllerLayout.h"

#include <utility>

MappingDocument::MappingDocument(QObject *parent) : QObject(parent)
{
    // The stack is clean at the index marked by markSaved, or when it is empty after clear;
    // unsaved edits are the negation.
    connect(&m_undoStack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit unsavedEditsChanged(!clean); });
}

MappingDocument::~MappingDocument()
{
    // The stack clears itself as it goes; that is no edit anyone should hear
    // about while the objects around the document are being taken apart.
    m_undoStack.blockSignals(true);
}

void MappingDocument::load(const PluginEntry &plugin, Mapping mapping, const QString &readError)
{
    m_undoStack.clear(); // the history belongs to the mapping it was made on
    m_loaded = true;
    m_plugin = plugin;
    m_mapping = std::move(mapping);
    m_readError = readError;
    // loaded is for listeners that reset per mapping; changed follows as it does for any edit.
    emit loaded();
    emit changed();
}

void MappingDocument::setSlotEntry(int slot, const QString &paramNum, const QString &parameter)
{
    // An invalid slot makes this a no-op with no changed signal.
    if (slot < 0 || slot >= m_mapping.slotList.size())
        return;
    ParameterEntry &entry = m_mapping.slotList[slot];
    entry.paramNum = paramNum;
    entry.parameter = parameter;
    emit changed();
}

void MappingDocument::setSlotEntries(const QVector<std::pair<int, ParameterEntry>> &entries)
{
    // Invalid slots are skipped one by one, but changed still fires once, even when every entry
    // was skipped.
    for (const auto &[slot, entry] : entries) {
        if (slot < 0 || slot >= m_mapping.slotList.size())
            continue;
        m_mapping.slotList[slot].paramNum = entry.paramNum;
        m_mapping.slotList[slot].parameter = entry.parameter;
    }
    emit changed();
}

void MappingDocument::exchangeSlots(int a, int b)
{
    auto &slotList = m_mapping.slotList;
    if (a < 0 || b < 0 || a >= slotList.size() || b >= slotList.size())
        return;
    // Only the two text fields move; any other field of ParameterEntry stays with its position.
    std::swap(slotList[a].paramNum, slotList[b].paramNum);
    std::swap(slotList[a].parameter, slotList[b].parameter);
    emit changed();
}

void MappingDocument::exchangePages(int a, int b)
{
    using namespace ControllerLayout;
    auto &slotList = m_mapping.slotList;
    // Page numbers are not checked. Pairs past the list's end are skipped, so with a pageSize of
    // 8, a list of 20 slots and page A starting at 16, only i = 0 to 3 are exchanged.
    const int firstA = firstSlot(m_mapping.mode, a);
    const int firstB = firstSlot(m_mapping.mode, b);
    // A page holds pageSize slots; from the home page that many are exchanged.
    for (int i = 0; i < pageSize(m_mapping.mode); ++i) {
        const int x = firstA + i;
        const int y = firstB + i;
        if (x >= slotList.size() || y >= slotList.size())
            continue;
        std::swap(slotList[x].paramNum, slotList[y].paramNum);
        std::swap(slotList[x].parameter, slotList[y].parameter);
    }
    emit changed();
}

void MappingDocument::appendPage()
{
    // The new page number is the incremented pageCount. Indexes continue the list: with 24 slots
    // and a pageSize of 8, the new entries get 24 to 31.
    m_mapping.pageCount += 1;
    const int n = static_cast<int>(m_mapping.slotList.size());
    for (int i = 0; i < ControllerLayout::pageSize(m_mapping.mode); ++i)
        m_mapping.slotList.append(ParameterEntry::empty(m_mapping.pageCount, n + i));
    emit changed();
}

QVector<ParameterEntry> MappingDocument::removePage(int page)
{
    using namespace ControllerLayout;
    const int first = firstSlot(m_mapping.mode, page);
    // The count is clipped to what lies after first: with 20 slots, first at 16 and a pageSize of
    // 8, only 4 are removed. If first is past the end, nothing is removed, yet pageCount still
    // drops by one.
    const int count = std::min<int>(pageSize(m_mapping.mode),
                                    static_cast<int>(m_mapping.slotList.size()) - first);
    QVector<ParameterEntry> removed;
    if (count > 0) {
        removed = m_mapping.slotList.mid(first, count);
        m_mapping.slotList.remove(first, count);
    }
    m_mapping.pageCount -= 1;
    emit changed();
    return removed;
}

void MappingDocument::insertPage(int page, const QVector<ParameterEntry> &entries)
{
    const int first = ControllerLayout::firstSlot(m_mapping.mode, page);
    // The entries are placed back from the page's first slot in their order, so passing
    // removePage's result restores that page; their number is not checked against pageSize.
    for (int i = 0; i < entries.size(); ++i)
        m_mapping.slotList.insert(first + i, entries[i]);
    m_mapping.pageCount += 1;
    emit changed();
}

void MappingDocument::clearAllPages()
{
    // The list is cut down to the home page's size and what remains is blanked; a shorter list is
    // not padded.
    const int home = ControllerLayout::homePageSize(m_mapping.mode);
    if (m_mapping.slotList.size() > home)
        m_mapping.slotList.resize(home);
    for (ParameterEntry &slot : m_mapping.slotList) {
        slot.paramNum = ParameterEntry::emptyParamNum();
        slot.parameter = ParameterEntry::emptyParameter();
    }
    m_mapping.pageCount = 1;
    emit changed();
}

void MappingDocument::replaceMapping(const Mapping &mapping)
{
    // Swaps in the whole mapping without touching the undo stack or the plug-in entry.
    m_mapping = mapping;
    emit changed();
}
