#include "ui/MainWindow.h"

#include "editor/EditorSession.h"
#include "ui/ViewController.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QUndoStack>

MainWindow::MainWindow(EditorSession &session, QWidget *parent)
    : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("cwinMainWindow"));
    setWindowTitle(QStringLiteral("Corvessa Mapper[*]")); // [*]: unsaved edits
    m_content = new ViewController(session, this);
    setCentralWidget(m_content);
    buildMenus();
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    // Say where the history stands after each edit, undo or redo, since an
    // edit may land on a slot the panel does not show.
    QUndoStack &stack = session.document().undoStack();
    connect(&stack, &QUndoStack::indexChanged, this, [this, &stack] {
        if (stack.canUndo())
            statusBar()->showMessage(tr("Last edit: %1").arg(stack.undoText()), 4000);
        else if (stack.count() > 0)
            statusBar()->showMessage(tr("Every edit undone"), 4000);
    });
    resize(1280, 900);
}

void MainWindow::buildMenus()
{
    WindowActions &a = m_content->actions();
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addActions({a.save, a.recallPrevious, a.recallOriginal});
    file->addSeparator();
    file->addAction(a.createChart);
    file->addAction(a.scan);
    file->addSeparator();
    file->addAction(a.quit);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->addActions({a.undo, a.redo});

    QMenu *page = menuBar()->addMenu(tr("&Page"));
    page->addActions({a.previousPage, a.nextPage, a.firstPage, a.lastPage});
    page->addSeparator();
    page->addActions({a.addPage, a.deletePage, a.clearAllPages});
    QMenu *move = page->addMenu(tr("&Move Page"));
    move->addActions({a.movePageFirst, a.movePagePrevious, a.movePageNext, a.movePageLast});
    move->addSeparator();
    move->addAction(a.movePageTo);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addActions({a.instructions, a.about});
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing quits: unsaved edits are only given up when the user says so.
    if (!m_session.mayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
