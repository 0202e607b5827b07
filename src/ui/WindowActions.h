#pragma once

#include <QObject>

class EditorSession;
class QAction;
class QWidget;

// The window's commands as QActions, owned by the window content so the
// window can be driven (and its shortcuts work) without a menu bar; the main
// window shows them in its menus. Each action is enabled only when it would
// do something.
class WindowActions : public QObject
{
    Q_OBJECT
public:
    WindowActions(EditorSession &session, QWidget *owner);

    // File
    QAction *save = nullptr;
    QAction *recallPrevious = nullptr;
    QAction *recallOriginal = nullptr;
    QAction *createChart = nullptr;
    QAction *printOverlay = nullptr;  // a print preview of the overlay sheets
    QAction *exportOverlay = nullptr; // the overlay sheets as a PDF
    QAction *scan = nullptr;
    QAction *quit = nullptr;
    // Edit
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    // Page
    QAction *previousPage = nullptr;
    QAction *nextPage = nullptr;
    QAction *firstPage = nullptr;
    QAction *lastPage = nullptr;
    QAction *addPage = nullptr;
    QAction *deletePage = nullptr;
    QAction *clearAllPages = nullptr;
    QAction *movePageFirst = nullptr;
    QAction *movePagePrevious = nullptr;
    QAction *movePageNext = nullptr;
    QAction *movePageLast = nullptr;
    QAction *movePageTo = nullptr; // asks which page to exchange the page on show with
    // Help
    QAction *instructions = nullptr;
    QAction *about = nullptr;

    // Sets every action's enabled state from the session.
    void updateEnabledStates();

private:
    void askAndMovePage();
    QAction *make(const char *name, const QString &text, const QString &tip);

    EditorSession &m_session;
    QWidget *m_owner;
};
