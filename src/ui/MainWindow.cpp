/*
 * Builds the application window around a ViewController that holds the editor's content and its
 * WindowActions. The status bar reports every move of the undo stack and the cloud's busy state
 * and messages. Closing the window and a logout request from the session manager both go through
 * mayQuit. mayQuit defers to the QuitDecision when one was given, and otherwise to the session's
 * mayClose.
 */
#include "ui/MainWindow.h"

#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "editor/QuitDecision.h"
#include "ui/ViewController.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QUndoStack>

MainWindow::MainWindow(EditorSession &session, CloudActions &cloud, QuitDecision *quit,
                       QWidget *parent)
    : QMainWindow(parent), m_session(session), m_quit(quit)
{
    setObjectName(QStringLiteral("cwinMainWindow"));
    setWindowTitle(QStringLiteral("Corvessa Mapper[*]")); // [*]: unsaved edits
    // The content is created before buildMenus runs, because the menus are filled from its
    // actions.
    m_content = new ViewController(session, cloud, this);
    setCentralWidget(m_content);
    buildMenus();
    buildStatusBar(cloud);
    // Say where the history stands after each edit, undo or redo, since an
    // edit may land on a slot the panel does not show.
    QUndoStack &stack = session.document().undoStack();
    connect(&stack, &QUndoStack::indexChanged, this, [this, &stack] {
        // After one edit and one undo, canUndo is false and count is 1, so "Every edit undone"
        // shows. When the stack is empty, no message is shown.
        if (stack.canUndo())
            statusBar()->showMessage(tr("Last edit: %1").arg(stack.undoText()), 4000);
        else if (stack.count() > 0)
            statusBar()->showMessage(tr("Every edit undone"), 4000);
    });
#ifndef QT_NO_SESSIONMANAGER
    // The user logs out: the same decision as quitting, when the session lets
    // the window ask; otherwise the edits are kept for the next start.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (manager.allowsInteraction()) {
            // The quit question is asked first. The manager is then released so the logout can go
            // on, and it is cancelled only if the user kept the window.
            const bool quits = mayQuit();
            manager.release();
            if (!quits)
                manager.cancel();
        } else if (m_quit) {
            // When the session allows no questions and there is no QuitDecision, nothing is done.
            m_quit->keepForNextStart();
        }
    });
#endif
    resize(1280, 900);
}

void MainWindow::buildStatusBar(CloudActions &cloud)
{
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    auto *busy = new QProgressBar(statusBar());
    busy->setObjectName(QStringLiteral("cloudBusyBar"));
    // A range of 0 to 0 makes QProgressBar show an endless busy indicator instead of a percentage.
    busy->setRange(0, 0);
    busy->setMaximumWidth(120);
    // It stays hidden until busyChanged reports that something is being waited for.
    busy->hide();
    statusBar()->addPermanentWidget(busy);
    connect(&cloud, &CloudActions::busyChanged, this,
            [this, busy](bool waiting, const QString &what) {
                busy->setVisible(waiting);
                // The busy text has no timeout: it stays until waiting ends and clears it, or
                // until a statusMessage replaces it for six seconds.
                if (waiting)
                    statusBar()->showMessage(what);
                else
                    statusBar()->clearMessage();
            });
    connect(&cloud, &CloudActions::statusMessage, this,
            [this](const QString &message) { statusBar()->showMessage(message, 6000); });
}

void MainWindow::buildMenus()
{
    WindowActions &a = m_content->actions();
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addActions({a.save, a.recallPrevious, a.recallOriginal});
    file->addSeparator();
    file->addAction(a.createChart);
    file->addActions({a.printOverlay, a.exportOverlay});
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
    if (!mayQuit()) {
        // Ignoring the event keeps the window open. The base handler, which accepts the close,
        // runs only when quitting is allowed.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::mayQuit()
{
    // With a QuitDecision, that object alone decides; without one, only the session's unsaved
    // edits are considered.
    return m_quit ? m_quit->mayQuit() : m_session.mayClose();
}
