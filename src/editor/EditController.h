#pragma once

#include "model/ParameterEntry.h"

#include <QString>

class MappingDocument;
class PageView;
class UserPrompts;

// What the panel's controls and page buttons do to the loaded mapping:
// assignments, page edits and navigation. Every edit becomes one command on
// the document's undo stack. Before a plug-in is loaded, and on a file that
// could not be read, the edits do nothing.
class EditController
{
public:
    EditController(MappingDocument &document, PageView &pages, UserPrompts &prompts)
        : m_document(document), m_pages(pages), m_prompts(prompts)
    {
    }

    static QString instructionsTitle();
    static QString instructionsText();

    // What a click on a control would do with the page on show.
    enum class ClickOutcome {
        Assigned, // the entry went onto the control's slot
        Refused,  // the mode puts nothing on that control; the user was told
        Ignored,  // nothing loaded, nothing to assign, or the mapping cannot change
    };
    // A control was clicked with `entry` (the selected parameter row) chosen.
    ClickOutcome clickControl(int controlNumber, const ParameterEntry *entry);
    // The slot a control addresses with the page on show.
    int targetSlot(int controlNumber) const;
    void assignParameter(int slot, const ParameterEntry &entry);
    void exchangeSlots(int a, int b);

    // Page edits.
    void addPage();          // newPageButtonPressed
    void deletePageOnShow(); // deletePageButtonPressed
    void clearAllPages();    // clearAllPagesButtonPressed
    void movePage(int from, int to);
    void movePageToFirst();    // vxMovePage_First
    void movePageToLast();     // vxMovePage_Last
    void movePageToPrevious(); // vxMovePage_Prev
    void movePageToNext();     // vxMovePage_Next

    // Navigation.
    void showPreviousPage(); // prevPageButtonPressed
    void showNextPage();     // nextPageButtonPressed
    void showFirstPage();    // firstPageButtonPressed
    void showLastPage();     // lastPageButtonPressed
    void showInstructions(); // vxHelpMe

    // Runs the page button or action named `action` (its object name);
    // returns false for a name it does not know.
    bool trigger(const QString &action);

    // Whether an action would do anything now, for the window's enabled states.
    bool canEdit() const;
    bool canNavigate() const;
    bool canShowPreviousPage() const;
    bool canShowNextPage() const;
    bool canDeletePageOnShow() const;

private:
    int currentPage() const;
    MappingDocument &m_document;
    PageView &m_pages;
    UserPrompts &m_prompts;
};
