/*
 * Undo commands for mapping edits. MappingEditCommand records the page shown before the edit and
 * the page to show after it, points PageView at the right page before each redo and undo, then
 * calls the subclass's apply or revert, which changes the MappingDocument. Each subclass captures
 * what revert needs when it is built or, for page deletion, when apply runs. Slot exchanges and
 * page moves undo by repeating the same exchange.
 */
#include "editor/EditCommands.h"

#include "editor/MappingDocument.h"
#include "editor/PageView.h"

MappingEditCommand::MappingEditCommand(MappingDocument &document, PageView &pages,
                                       const QString &text, int pageAfter)
    : QUndoCommand(text), m_document(document), m_pages(pages), m_pageBefore(pages.currentPage()),
      m_pageAfter(pageAfter)
{
}

void MappingEditCommand::redo()
{
    // The page is set before apply so the change the document reports is shown on that page.
    m_pages.setPageForNextChange(m_pageAfter);
    apply();
}

void MappingEditCommand::undo()
{
    m_pages.setPageForNextChange(m_pageBefore);
    revert();
}

AssignParameterCommand::AssignParameterCommand(MappingDocument &document, PageView &pages, int slot,
                                               const ParameterEntry &entry,
                                               const QString &controlName)
    : MappingEditCommand(document, pages,
                         entry.parameter == QLatin1String(ParameterEntry::EmptyParameter)
                             ? QStringLiteral("Clear %1").arg(controlName)
                             : QStringLiteral("Assign %1 to %2").arg(entry.parameter, controlName),
                         pages.currentPage()),
      m_slot(slot), m_newNum(entry.paramNum), m_newName(entry.parameter),
      m_oldNum(document.slotList().at(slot).paramNum),
      m_oldName(document.slotList().at(slot).parameter)
{
}

void AssignParameterCommand::apply()
{
    m_document.setSlotEntry(m_slot, m_newNum, m_newName);
}

void AssignParameterCommand::revert()
{
    m_document.setSlotEntry(m_slot, m_oldNum, m_oldName);
}

AssignRunCommand::AssignRunCommand(MappingDocument &document, PageView &pages, SlotEntries entries,
                                   const QString &text)
    : MappingEditCommand(document, pages, text, pages.currentPage()), m_new(std::move(entries))
{
    // The old entry of each slot in the run is taken in the same order, so revert restores them
    // all in one setSlotEntries call.
    for (const auto &[slot, entry] : m_new)
        m_old.append({slot, document.slotList().at(slot)});
}

void AssignRunCommand::apply()
{
    m_document.setSlotEntries(m_new);
}

void AssignRunCommand::revert()
{
    m_document.setSlotEntries(m_old);
}

ExchangeSlotsCommand::ExchangeSlotsCommand(MappingDocument &document, PageView &pages, int a, int b,
                                           const QString &text)
    : MappingEditCommand(document, pages,
                         text.isEmpty() ? QStringLiteral("Exchange Slots %1 and %2").arg(a).arg(b)
                                        : text,
                         pages.currentPage()),
      m_a(a), m_b(b)
{
}

void ExchangeSlotsCommand::apply()
{
    m_document.exchangeSlots(m_a, m_b);
}

void ExchangeSlotsCommand::revert()
{
    // Exchanging the same two slots again restores them, so revert repeats apply.
    m_document.exchangeSlots(m_a, m_b);
}

// After the move the view shows the destination page.
MovePageCommand::MovePageCommand(MappingDocument &document, PageView &pages, int from, int to)
    : MappingEditCommand(document, pages, QStringLiteral("Move Page %1 to %2").arg(from).arg(to),
                         to),
      m_from(from), m_to(to)
{
}

void MovePageCommand::apply()
{
    m_document.exchangePages(m_from, m_to);
}

void MovePageCommand::revert()
{
    // Revert repeats apply's exchange with the same two pages.
    m_document.exchangePages(m_from, m_to);
}

// Page numbers start at 1: with 3 pages, the new page 4 is shown after redo.
AddPageCommand::AddPageCommand(MappingDocument &document, PageView &pages)
    : MappingEditCommand(document, pages, QStringLiteral("Add Page"), document.pageCount() + 1)
{
}

void AddPageCommand::apply()
{
    m_document.appendPage();
}

void AddPageCommand::revert()
{
    // The appended page is always last, so its number equals pageCount().
    m_document.removePage(m_document.pageCount());
}

// After deletion the page before is shown: deleting page 3 shows page 2.
DeletePageCommand::DeletePageCommand(MappingDocument &document, PageView &pages, int page)
    : MappingEditCommand(document, pages, QStringLiteral("Delete Page %1").arg(page), page - 1),
      m_page(page)
{
}

void DeletePageCommand::apply()
{
    // The removed page is kept from apply, so revert can reinsert it under the same number.
    m_removed = m_document.removePage(m_page);
}

void DeletePageCommand::revert()
{
    m_document.insertPage(m_page, m_removed);
}

// The whole mapping is copied at construction, so revert restores it with one replaceMapping.
ClearAllPagesCommand::ClearAllPagesCommand(MappingDocument &document, PageView &pages)
    : MappingEditCommand(document, pages, QStringLiteral("Clear All Pages"), 1),
      m_before(document.mapping())
{
}

void ClearAllPagesCommand::apply()
{
    m_document.clearAllPages();
}

void ClearAllPagesCommand::revert()
{
    m_document.replaceMapping(m_before);
}

ReplaceMappingCommand::ReplaceMappingCommand(MappingDocument &document, PageView &pages,
                                             Mapping replacement,
                                             QVector<ParameterEntry> parametersBefore,
                                             QVector<ParameterEntry> parametersAfter,
                                             OfferParameters offer, const QString &text)
    : MappingEditCommand(document, pages, text, 1), m_before(document.mapping()),
      m_after(std::move(replacement)), m_parametersBefore(std::move(parametersBefore)),
      m_parametersAfter(std::move(parametersAfter)), m_offer(std::move(offer))
{
}

void ReplaceMappingCommand::apply()
{
    // m_offer receives the parameter list that matches the mapping being put in place, before it
    // goes in; undo offers the list from before.
    m_offer(m_parametersAfter);
    m_document.replaceMapping(m_after);
}

void ReplaceMappingCommand::revert()
{
    m_offer(m_parametersBefore);
    m_document.replaceMapping(m_before);
}
