/*
 * Turns panel clicks and the page buttons into edits and page changes on the loaded mapping. Every
 * check goes through the same chain: canNavigate needs a loaded, non-empty mapping, and canEdit
 * also needs the document to be editable. Edits are pushed onto the document's undo stack as one
 * command each, and each command is given the PageView so it can show the right page again.
 * Navigation calls the PageView directly and leaves no undo step. trigger maps a button's object
 * name to one of these methods. When an action is refused for the user's benefit, UserPrompts
 * shows an alert.
 */
#include "editor/EditController.h"

#include "editor/EditCommands.h"
#include "editor/MappingDocument.h"
#include "editor/PageView.h"
#include "editor/UserPrompts.h"
#include "model/ControllerLayout.h"

#include <functional>
#include <map>

using namespace ControllerLayout;

QString EditController::instructionsTitle()
{
    return QStringLiteral("Brief instructions on use");
}

// Shown by showInstructions through alertUser, together with instructionsTitle.
QString EditController::instructionsText()
{
    return QStringLiteral(
        "1. Begin by pressing the 'Scan for plugins' button to locate available plugins on your "
        "system (Please note that third party plugins require a 'default' setting to be saved "
        "before they appear).\n\n2. Select a plugin from the newly populated list that you would "
        "like to edit the mapping - once a plugin is selected, the available parameters shall "
        "be displayed, and current mapping displayed on the controls located in the lower "
        "view.\n\n3. Select a Parameter you would like to map from the Plugin Parameters list "
        "(Search can be used to find specific parameters)\n\n4. Once a parameter is selected, "
        "click any control from the on-screen Corvessa front panel.\n\n5. Parameter is now "
        "mapped to that control\n\n6. When all mapping has been completed press 'Save Mapping' "
        "button, backups will be automatically made.\n\n\n\nMore in depth help to come later");
}

int EditController::currentPage() const
{
    return m_pages.currentPage();
}

bool EditController::canNavigate() const
{
    // A loaded file whose mapping is empty still blocks navigation, and so blocks every edit as
    // well.
    return m_document.isLoaded() && !m_document.mapping().isEmpty();
}

bool EditController::canEdit() const
{
    return canNavigate() && m_document.isEditable();
}

bool EditController::canShowPreviousPage() const
{
    // Pages are counted from 1, so there is no previous page while page 1 is on show.
    return canNavigate() && currentPage() > 1;
}

bool EditController::canShowNextPage() const
{
    return canNavigate() && currentPage() < m_document.pageCount();
}

bool EditController::canDeletePageOnShow() const
{
    // Page 1 is the home page and can never be deleted; this matches the alert in
    // deletePageOnShow.
    return canEdit() && currentPage() >= 2;
}

int EditController::targetSlot(int controlNumber) const
{
    // A page below 1 is treated as page 1 when the slot is looked up.
    const int page = std::max(currentPage(), 1);
    const int slot = slotOfControl(m_document.mode(), page, controlNumber);
    // When slotOfControl gives a negative slot, the control number is used as the slot itself; for
    // example, control 3 then addresses slot 3.
    return slot >= 0 ? slot : controlNumber;
}

EditController::ClickOutcome EditController::clickControl(int controlNumber,
                                                          const ParameterEntry *entry)
{
    // Control numbers outside 0..ControlCount-1 are dropped without any message.
    if (!canEdit() || controlNumber < 0 || controlNumber >= ControlCount)
        return ClickOutcome::Ignored;
    // The mode check comes before the slot lookup, so an unavailable control is refused with an
    // alert even when no parameter is selected.
    if (!isAvailable(m_document.mode(), controlNumber)) {
        m_prompts.alertUser(
            QStringLiteral("Not allowable in Insert/Effects mode"),
            QStringLiteral(
                "Sorry, but the control you clicked is unavailable in Insert/Effect mode"));
        return ClickOutcome::Refused;
    }
    const int slot = targetSlot(controlNumber);
    // With no row selected (a search that matches nothing) there is nothing to put.
    if (!entry || slot < 0 || slot >= m_document.slotList().size())
        return ClickOutcome::Ignored;
    // Putting a parameter where it already is changes nothing: no undo step.
    const ParameterEntry &current = m_document.slotList().at(slot);
    // Both the number and the name must match. The result is still reported as Assigned, so the
    // session moves on to the next parameter row as it does after a real assignment.
    if (current.paramNum == entry->paramNum && current.parameter == entry->parameter)
        return ClickOutcome::Assigned;
    QString name = controlName(controlNumber);
    // The page is added to the command's text only for controls that follow the page, and only
    // from page 2 on; for example, a control on page 3 gets " on Page 3".
    if (followsPage(m_document.mode(), controlNumber) && currentPage() >= 2)
        name += QStringLiteral(" on Page %1").arg(currentPage());
    m_document.undoStack().push(
        new AssignParameterCommand(m_document, m_pages, slot, *entry, name));
    return ClickOutcome::Assigned;
}

// Addresses a slot directly, with no mode or control checks; the command's text names the slot,
// for example "Slot 12".
void EditController::assignParameter(int slot, const ParameterEntry &entry)
{
    if (!canEdit() || slot < 0 || slot >= m_document.slotList().size())
        return;
    const ParameterEntry &current = m_document.slotList().at(slot);
    if (current.paramNum == entry.paramNum && current.parameter == entry.parameter)
        return;
    m_document.undoStack().push(new AssignParameterCommand(m_document, m_pages, slot, entry,
                                                           QStringLiteral("Slot %1").arg(slot)));
}

void EditController::exchangeSlots(int a, int b)
{
    const int size = static_cast<int>(m_document.slotList().size());
    // Swapping a slot with itself would change nothing, so no undo step is made for it.
    if (!canEdit() || a < 0 || b < 0 || a >= size || b >= size || a == b)
        return;
    m_document.undoStack().push(new ExchangeSlotsCommand(m_document, m_pages, a, b));
}

void EditController::addPage()
{
    if (canEdit())
        m_document.undoStack().push(new AddPageCommand(m_document, m_pages));
}

void EditController::deletePageOnShow()
{
    if (!canEdit())
        return;
    if (currentPage() < 2) {
        m_prompts.alertUser(QStringLiteral("Cannot delete first page"), QStringLiteral("Sorry!"));
        return;
    }
    m_document.undoStack().push(new DeletePageCommand(m_document, m_pages, currentPage()));
}

void EditController::clearAllPages()
{
    if (canEdit())
        m_document.undoStack().push(new ClearAllPagesCommand(m_document, m_pages));
}

void EditController::movePage(int from, int to)
{
    if (!canEdit())
        return;
    // For example, movePageToNext on the last of 4 pages asks for page 5, and movePageToPrevious
    // on page 1 asks for page 0; both get the alert.
    if (to < 1 || to > m_document.pageCount()) {
        m_prompts.alertUser(QStringLiteral("Sorry not possible"),
                            QStringLiteral("Page %1 does not exist, cannot move page!").arg(to));
        return;
    }
    // A move onto the same page leaves no undo step.
    if (to == from)
        return;
    m_document.undoStack().push(new MovePageCommand(m_document, m_pages, from, to));
}

void EditController::movePageToFirst()
{
    movePage(currentPage(), 1);
}

void EditController::movePageToLast()
{
    movePage(currentPage(), m_document.pageCount());
}

void EditController::movePageToPrevious()
{
    movePage(currentPage(), currentPage() - 1);
}

void EditController::movePageToNext()
{
    movePage(currentPage(), currentPage() + 1);
}

void EditController::showPreviousPage()
{
    if (!canNavigate())
        return;
    const int page = currentPage() - 1;
    // Stays on page 1 rather than going to page 0.
    m_pages.showPage(page > 0 ? page : 1);
}

void EditController::showNextPage()
{
    if (!canNavigate())
        return;
    const int count = m_document.pageCount();
    // On the last page this shows that same page again, so it never goes past pageCount.
    m_pages.showPage(currentPage() < count ? currentPage() + 1 : count);
}

void EditController::showFirstPage()
{
    if (canNavigate())
        m_pages.showPage(1);
}

void EditController::showLastPage()
{
    if (canNavigate())
        m_pages.showPage(m_document.pageCount());
}

void EditController::showInstructions()
{
    m_prompts.alertUser(instructionsTitle(), instructionsText());
}

bool EditController::trigger(const QString &action)
{
    using Handler = void (EditController::*)();
    // Built once, on the first call. The keys are the object names of the window's buttons and
    // actions, and each maps to a member function that is called on this controller.
    static const std::map<QString, Handler> handlers{
        {QStringLiteral("prevPageButtonPressed"), &EditController::showPreviousPage},
        {QStringLiteral("nextPageButtonPressed"), &EditController::showNextPage},
        {QStringLiteral("firstPageButtonPressed"), &EditController::showFirstPage},
        {QStringLiteral("lastPageButtonPressed"), &EditController::showLastPage},
        {QStringLiteral("newPageButtonPressed"), &EditController::addPage},
        {QStringLiteral("deletePageButtonPressed"), &EditController::deletePageOnShow},
        {QStringLiteral("clearAllPagesButtonPressed"), &EditController::clearAllPages},
        {QStringLiteral("vxMovePage_First"), &EditController::movePageToFirst},
        {QStringLiteral("vxMovePage_Last"), &EditController::movePageToLast},
        {QStringLiteral("vxMovePage_Prev"), &EditController::movePageToPrevious},
        {QStringLiteral("vxMovePage_Next"), &EditController::movePageToNext},
        {QStringLiteral("vxHelpMe"), &EditController::showInstructions},
    };
    const auto found = handlers.find(action);
    // A false result tells the caller the name was not handled here.
    if (found == handlers.end())
        return false;
    (this->*(found->second))();
    return true;
}
