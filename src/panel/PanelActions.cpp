/*
 * Turns clicks on the front-panel controls and page buttons into edits of the session's
 * MappingState: slot assignments, pages added, removed or swapped, and page navigation. Each edit
 * marks the session as having unsaved edits and redraws through populateKnobLabels, which is also
 * the only way the navigation buttons change the page shown. PageGeometry's pageSize and firstSlot
 * give the slot positions of a page for the plug-in mode. trigger() reaches most of these by a
 * button's object name.
 */
#include "panel/PanelActions.h"

#include "app/EditorSession.h"
#include "mapping/PageGeometry.h"
#include "panel/AlertSink.h"
#include "panel/ControlTable.h"

#include <functional>
#include <map>

using namespace PageGeometry;

QString PanelActions::instructionsTitle()
{
    return QStringLiteral("Brief instructions on use");
}

QString PanelActions::instructionsText()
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

bool PanelActions::loaded() const
{
    return m_session.hasLayout();
}

// Only a control below pageSize on page 2 or later is moved by firstSlot. On the home page, and
// for control numbers at or past pageSize, the control number is itself the slot. For example,
// control 3 on page 2 goes to slot 3 + firstSlot(mode, 2).
int PanelActions::targetSlot(int controlNumber) const
{
    const MappingState &state = m_session.state();
    const int mode = state.pluginMode;
    if (controlNumber < pageSize(mode) && state.currentPage >= 2)
        return controlNumber + firstSlot(mode, state.currentPage);
    return controlNumber;
}

void PanelActions::clickControl(int controlNumber)
{
    if (!loaded() || controlNumber < 0 || controlNumber >= ControlTable::ControlCount)
        return;
    // In Insert/Effect mode only controls 0 to 7 take parameters.
    if (m_session.state().pluginMode == InsertEffectMode && controlNumber >= 8) {
        m_session.alerts().alertUser(
            QStringLiteral("Not allowable in Insert/Effects mode"),
            QStringLiteral("Sorry, but the control you clicked is unavailable in Insert/Effect mode"));
        return;
    }
    // With no row selected (a search that matches nothing) there is nothing to put.
    const auto row = m_session.selectedParameterRow();
    if (!row)
        return;
    // The row belongs to the filtered parameter view, which is why mode 0 is used: it maps the row
    // back to the full parameter list.
    moveParameterPosition(*row, targetSlot(controlNumber), 0);
}

// Mode 1 swaps the parameters held by two slots; any other mode copies the parameter at view row
// `source` into slot `target`. A target outside the slot list does nothing. In both modes each
// slot keeps its own page and control numbers.
void PanelActions::moveParameterPosition(int source, int target, int movePageMode)
{
    MappingState &state = m_session.mutableState();
    auto &slotList = state.slotList;
    if (target < 0 || target >= slotList.size())
        return;
    QString moved;
    if (movePageMode == 1) {
        if (source < 0 || source >= slotList.size())
            return;
        ParameterEntry &a = slotList[source];
        ParameterEntry &b = slotList[target];
        std::swap(a.paramNum, b.paramNum);
        std::swap(a.parameter, b.parameter);
        // After the swap b holds what came from source, so the selection advances on what was
        // moved.
        moved = b.parameter;
    } else {
        const QModelIndex shown = m_session.parameterView().index(source, 0);
        if (!shown.isValid())
            return;
        // The search may filter the view, so its row is mapped to a row of the full list before
        // indexing entries().
        const int row = m_session.parameterView().mapToSource(shown).row();
        const ParameterEntry &entry = m_session.parameters().entries().at(row);
        slotList[target].paramNum = entry.paramNum;
        slotList[target].parameter = entry.parameter;
        moved = entry.parameter;
    }
    m_session.setUnsavedEdits(true);
    m_session.populateKnobLabels(state.currentPage);
    // Placing the empty parameter leaves the selection where it is.
    if (moved != QLatin1String(ParameterEntry::EmptyParameter))
        m_session.selectNextParameter();
}

// Appends one page of empty slots, each numbered with the new page and its position in the list,
// then shows the new page. For example, with 37 slots and a page size of 12 the new slots are
// positions 37 to 48.
void PanelActions::addControlsPage()
{
    if (!loaded())
        return;
    MappingState &state = m_session.mutableState();
    state.pageCount += 1;
    const int n = static_cast<int>(state.slotList.size());
    for (int i = 0; i < pageSize(state.pluginMode); ++i)
        state.slotList.append(ParameterEntry::empty(state.pageCount, n + i));
    m_session.setUnsavedEdits(true);
    m_session.populateKnobLabels(state.pageCount);
}

void PanelActions::removeControlsPage()
{
    if (!loaded())
        return;
    MappingState &state = m_session.mutableState();
    if (state.currentPage < 2) {
        m_session.alerts().alertUser(QStringLiteral("Cannot delete first page"),
                                     QStringLiteral("Sorry!"));
        return;
    }
    // The count is clamped to the slots that exist; a list no longer than firstSlot gives a count
    // of 0 or less, and then nothing is removed.
    const int first = firstSlot(state.pluginMode, state.currentPage);
    const int count = std::min<int>(pageSize(state.pluginMode),
                                    static_cast<int>(state.slotList.size()) - first);
    if (count > 0)
        state.slotList.remove(first, count);
    // The page before the removed one becomes current.
    state.currentPage -= 1;
    state.pageCount -= 1;
    m_session.setUnsavedEdits(true);
    m_session.populateKnobLabels(state.currentPage);
}

void PanelActions::clearAllPages()
{
    if (!loaded())
        return;
    MappingState &state = m_session.mutableState();
    // Pages after the first are cut off; the home-page slots are kept but emptied.
    const int home = homePageSize(state.pluginMode);
    if (state.slotList.size() > home)
        state.slotList.resize(home);
    for (ParameterEntry &slot : state.slotList) {
        slot.paramNum = ParameterEntry::emptyParamNum();
        slot.parameter = ParameterEntry::emptyParameter();
    }
    state.pageCount = 1;
    state.currentPage = 1;
    m_session.setUnsavedEdits(true);
    m_session.populateKnobLabels(1);
}

void PanelActions::movePage(int from, int to)
{
    if (!loaded())
        return;
    MappingState &state = m_session.mutableState();
    // Only the destination must exist, and `from` is not checked. Moving past the first or last
    // page therefore alerts instead.
    if (to < 1 || to > state.pageCount) {
        m_session.alerts().alertUser(
            QStringLiteral("Sorry not possible"),
            QStringLiteral("Page %1 does not exist, cannot move page!").arg(to));
        return;
    }
    if (to == from)
        return;
    // This is set before the swaps so that each swap's redraw shows the destination page.
    state.currentPage = to;
    const int mode = state.pluginMode;
    // Each slot is swapped with its counterpart, so the two pages exchange contents: moving page 3
    // to page 2 also puts page 2's parameters on page 3.
    for (int i = 0; i < pageSize(mode); ++i)
        moveParameterPosition(firstSlot(mode, from) + i, firstSlot(mode, to) + i, 1);
}

void PanelActions::prevPageButtonPressed()
{
    if (!loaded())
        return;
    // Stops at page 1 instead of going to page 0.
    const int page = m_session.state().currentPage - 1;
    m_session.populateKnobLabels(page > 0 ? page : 1);
}

void PanelActions::nextPageButtonPressed()
{
    if (!loaded())
        return;
    const MappingState &state = m_session.state();
    m_session.populateKnobLabels(state.currentPage < state.pageCount ? state.currentPage + 1
                                                                     : state.pageCount);
}

void PanelActions::firstPageButtonPressed()
{
    if (loaded())
        m_session.populateKnobLabels(1);
}

void PanelActions::lastPageButtonPressed()
{
    if (loaded())
        m_session.populateKnobLabels(m_session.state().pageCount);
}

// These move the current page's contents. movePage checks that a layout is loaded. From page 1,
// Prev asks for page 0, which movePage rejects with an alert; from page 1, First is a no-op.
void PanelActions::vxMovePage_First()
{
    movePage(m_session.state().currentPage, 1);
}

void PanelActions::vxMovePage_Last()
{
    movePage(m_session.state().currentPage, m_session.state().pageCount);
}

void PanelActions::vxMovePage_Prev()
{
    movePage(m_session.state().currentPage, m_session.state().currentPage - 1);
}

void PanelActions::vxMovePage_Next()
{
    movePage(m_session.state().currentPage, m_session.state().currentPage + 1);
}

void PanelActions::vxHelpMe()
{
    m_session.alerts().alertUser(instructionsTitle(), instructionsText());
}

bool PanelActions::trigger(const QString &action)
{
    using Handler = void (PanelActions::*)();
    // The map is built once, on the first call. Keys are object names and are matched case for
    // case.
    static const std::map<QString, Handler> handlers{
        {QStringLiteral("prevPageButtonPressed"), &PanelActions::prevPageButtonPressed},
        {QStringLiteral("nextPageButtonPressed"), &PanelActions::nextPageButtonPressed},
        {QStringLiteral("firstPageButtonPressed"), &PanelActions::firstPageButtonPressed},
        {QStringLiteral("lastPageButtonPressed"), &PanelActions::lastPageButtonPressed},
        {QStringLiteral("newPageButtonPressed"), &PanelActions::addControlsPage},
        {QStringLiteral("deletePageButtonPressed"), &PanelActions::removeControlsPage},
        {QStringLiteral("clearAllPagesButtonPressed"), &PanelActions::clearAllPages},
        {QStringLiteral("vxMovePage_First"), &PanelActions::vxMovePage_First},
        {QStringLiteral("vxMovePage_Last"), &PanelActions::vxMovePage_Last},
        {QStringLiteral("vxMovePage_Prev"), &PanelActions::vxMovePage_Prev},
        {QStringLiteral("vxMovePage_Next"), &PanelActions::vxMovePage_Next},
        {QStringLiteral("vxHelpMe"), &PanelActions::vxHelpMe},
    };
    const auto found = handlers.find(action);
    if (found == handlers.end())
        return false;
    (this->*(found->second))();
    return true;
}
