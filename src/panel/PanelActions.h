#pragma once

#include <QString>

class EditorSession;

// What the panel's controls and page buttons do to the loaded mapping:
// assignments, page edits and navigation. Before a plug-in is loaded, every
// one of them does nothing.
class PanelActions
{
public:
    explicit PanelActions(EditorSession &session) : m_session(session) {}

    static QString instructionsTitle();
    static QString instructionsText();

    // Assignment.
    void clickControl(int controlNumber);
    int targetSlot(int controlNumber) const;
    void moveParameterPosition(int source, int target, int movePageMode);

    // Pages.
    void addControlsPage();
    void removeControlsPage();
    void clearAllPages();
    void movePage(int from, int to);

    // Navigation and page-move buttons.
    void prevPageButtonPressed();
    void nextPageButtonPressed();
    void firstPageButtonPressed();
    void lastPageButtonPressed();
    void vxMovePage_First();
    void vxMovePage_Last();
    void vxMovePage_Prev();
    void vxMovePage_Next();
    void vxHelpMe();

    // Runs the page button or action named `action` (its object name);
    // returns false for a name it does not know.
    bool trigger(const QString &action);

private:
    bool loaded() const;
    EditorSession &m_session;
};
