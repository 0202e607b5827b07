/*
 * Builds every window command as a QAction owned by the window content widget and ties each one to
 * the editor session. File commands call the session's file actions, page commands call its
 * EditController, and undo and redo come from the document's undo stack. Each action is added to
 * the owner widget with a window-wide shortcut context, so its shortcut works without any menu.
 * Enabled states are computed from the session once every action exists, and again on each
 * actionStateChanged or textsChanged signal. The session must outlive this object, because the
 * connected lambdas hold references into it.
 */
#include "ui/WindowActions.h"

#include "editor/EditorSession.h"
#include "ui/OverlayPrinter.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QUndoStack>
#include <QWidget>

namespace {
// QAction::setShortcuts treats the first key as the primary one, so prepending makes Ctrl+Shift+Z
// the key shown in menus. The contains check stops it from being listed twice on platforms whose
// Redo bindings already include it.
QList<QKeySequence> redoKeys()
{
    // The platform's redo key, and Ctrl+Shift+Z everywhere.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence shiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (!keys.contains(shiftZ))
        keys.prepend(shiftZ);
    return keys;
}
} // namespace

// The owner is the QObject parent, so these actions are deleted along with the window content
// rather than on their own.
WindowActions::WindowActions(EditorSession &session, QWidget *owner)
    : QObject(owner), m_session(session), m_owner(owner)
{
    setObjectName(QStringLiteral("windowActions"));
    EditController &edits = session.edits();
    FileActions &files = session.files();

    save = make("fileSaveMapping", tr("&Save Mapping"),
                tr("Write this mapping into the plug-in's file, keeping backups"));
    save->setShortcut(QKeySequence::Save);
    // recallPrevious and recallOriginal differ only in which MappingStore backup they ask the file
    // actions to restore.
    connect(save, &QAction::triggered, this, [&files] { files.saveMapping(); });
    recallPrevious = make("fileRecallPrevious", tr("Recall &Previous"),
                          tr("Put back the file as it was before the latest save"));
    connect(recallPrevious, &QAction::triggered, this,
            [&files] { files.recallBackup(MappingStore::Backup::Previous); });
    recallOriginal = make("fileRecallOriginal", tr("Recall &Original"),
                          tr("Put back the file as it was before the first save"));
    connect(recallOriginal, &QAction::triggered, this,
            [&files] { files.recallBackup(MappingStore::Backup::Original); });
    createChart = make("fileCreateChart", tr("Create &Chart"),
                       tr("Write the mapping as an HTML chart and open it"));
    connect(createChart, &QAction::triggered, this, [&files] { files.exportChart(); });
    printOverlay = make("filePrintOverlay", tr("P&rint Overlay…"),
                        tr("Print a sheet per page of the mapping to lay beside the controller"));
    printOverlay->setShortcut(QKeySequence::Print);
    // Both overlay commands pass the top-level window, so the print preview and file dialogs are
    // modal to the whole window and not just the content widget.
    connect(printOverlay, &QAction::triggered, this,
            [this] { OverlayPrinter::printWithPreview(m_session, m_owner->window()); });
    exportOverlay = make("fileExportOverlay", tr("&Export Overlay as PDF…"),
                         tr("Write a sheet per page of the mapping into a PDF file"));
    connect(exportOverlay, &QAction::triggered, this,
            [this] { OverlayPrinter::exportPdf(m_session, m_owner->window()); });
    scan = make("fileScanForPlugins", tr("Scan for &Plug-ins"),
                tr("Look for plug-ins in the settings folders again"));
    connect(scan, &QAction::triggered, this, [&session] { session.scanPlugins(); });
    quit = make("fileQuit", tr("&Quit"), tr("Close the window and quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Quitting only asks the top-level window to close, so whatever its close handling decides
    // still applies.
    connect(quit, &QAction::triggered, this, [this] { m_owner->window()->close(); });

    // The stack names the edit: "Undo Assign Cutoff to Fader 3".
    QUndoStack &stack = session.document().undoStack();
    // The stack's actions keep their own text and enabled state in step with the stack, so
    // updateEnabledStates leaves them alone. They bypass make, so the object name, shortcut
    // context and addAction are set here by hand.
    undo = stack.createUndoAction(owner, tr("&Undo"));
    undo->setObjectName(QStringLiteral("editUndo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(undo);
    redo = stack.createRedoAction(owner, tr("&Redo"));
    redo->setObjectName(QStringLiteral("editRedo"));
    redo->setShortcuts(redoKeys());
    redo->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(redo);

    // This helper pairs make with a call to one EditController member function. The member pointer
    // is copied into each slot, so one helper serves every page command.
    const auto editAction = [&](const char *name, const QString &text, const QString &tip,
                                void (EditController::*run)()) {
        QAction *action = make(name, text, tip);
        connect(action, &QAction::triggered, this, [&edits, run] { (edits.*run)(); });
        return action;
    };
    previousPage = editAction("pagePrevious", tr("&Previous Page"), tr("Show the previous page"),
                              &EditController::showPreviousPage);
    previousPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    nextPage = editAction("pageNext", tr("&Next Page"), tr("Show the next page"),
                          &EditController::showNextPage);
    nextPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    firstPage = editAction("pageFirst", tr("&First Page"), tr("Show the first page"),
                           &EditController::showFirstPage);
    lastPage = editAction("pageLast", tr("&Last Page"), tr("Show the last page"),
                          &EditController::showLastPage);
    addPage = editAction("pageAdd", tr("&Add Page"), tr("Add a new page of empty controls"),
                         &EditController::addPage);
    deletePage = editAction("pageDelete", tr("&Delete Page"), tr("Delete the page on show"),
                            &EditController::deletePageOnShow);
    clearAllPages =
        editAction("pageClearAll", tr("&Clear All"), tr("Clear every page of the mapping"),
                   &EditController::clearAllPages);
    movePageFirst =
        editAction("pageMoveFirst", tr("To &First"), tr("Move the page on show to the first place"),
                   &EditController::movePageToFirst);
    movePagePrevious = editAction("pageMovePrevious", tr("&Left"),
                                  tr("Move the page on show one place to the left"),
                                  &EditController::movePageToPrevious);
    movePageNext =
        editAction("pageMoveNext", tr("&Right"), tr("Move the page on show one place to the right"),
                   &EditController::movePageToNext);
    movePageLast =
        editAction("pageMoveLast", tr("To &Last"), tr("Move the page on show to the last place"),
                   &EditController::movePageToLast);

    // This command bypasses editAction because it must ask for the target page before calling the
    // EditController.
    movePageTo = make("pageMoveTo", tr("Move Page &To…"),
                      tr("Exchange the page on show with a page you choose"));
    connect(movePageTo, &QAction::triggered, this, &WindowActions::askAndMovePage);

    instructions = editAction("helpInstructions", tr("&Instructions"),
                              tr("Brief instructions on use"), &EditController::showInstructions);
    instructions->setShortcut(QKeySequence::HelpContents);
    about = make("helpAbout", tr("&About Corvessa Mapper"), tr("About this program"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(m_owner->window(), tr("About Corvessa Mapper"),
                           tr("Corvessa Mapper lays Logic Pro plug-in parameters out over the "
                              "controls of the Vexlan Corvessa controller."));
    });

    // Saving, recalling, editing and page changes can all change what each command may do, so both
    // signals lead to a full recompute.
    connect(&session, &EditorSession::actionStateChanged, this,
            &WindowActions::updateEnabledStates);
    connect(&session, &EditorSession::textsChanged, this, &WindowActions::updateEnabledStates);
    // This first call sets correct states before the session emits anything. It must follow the
    // creation of every action, because updateEnabledStates uses each pointer.
    updateEnabledStates();
}

QAction *WindowActions::make(const char *name, const QString &text, const QString &tip)
{
    // The owner becomes the parent so that the action belongs to the widget that holds its
    // shortcut.
    auto *action = new QAction(text, m_owner);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(tip);
    action->setToolTip(tip);
    // Besides adding the action, the window context lets the shortcut fire wherever focus is
    // inside the owner's top-level window.
    action->setShortcutContext(Qt::WindowShortcut);
    m_owner->addAction(action); // its shortcut works with or without a menu bar
    return action;
}

void WindowActions::askAndMovePage()
{
    // Pages are numbered from 1, as the dialog's range of 1 to count shows.
    const int page = m_session.currentPage();
    const int count = m_session.document().pageCount();
    bool ok = false;
    // The suggested target is the next page, or the previous one when the page on show is the
    // last. For example, page 1 of 4 suggests 2, and page 3 of 3 suggests 2.
    const int target =
        QInputDialog::getInt(m_owner->window(), tr("Move Page"),
                             tr("Exchange page %1 with page (1 to %2):").arg(page).arg(count),
                             page < count ? page + 1 : page - 1, 1, count, 1, &ok);
    // When the dialog is cancelled, ok stays false and nothing moves.
    if (ok)
        m_session.edits().movePage(page, target);
}

void WindowActions::updateEnabledStates()
{
    const EditController &edits = m_session.edits();
    const FileActions &files = m_session.files();
    save->setEnabled(files.canSave());
    // Both recall commands share one condition, whichever backup they would restore.
    recallPrevious->setEnabled(files.canRecall());
    recallOriginal->setEnabled(files.canRecall());
    createChart->setEnabled(files.canExportChart());
    printOverlay->setEnabled(m_session.overlay().canExport());
    exportOverlay->setEnabled(m_session.overlay().canExport());
    previousPage->setEnabled(edits.canShowPreviousPage());
    nextPage->setEnabled(edits.canShowNextPage());
    // First Page is possible exactly when a previous page exists, and Last Page exactly when a
    // next one does, so they reuse those checks.
    firstPage->setEnabled(edits.canShowPreviousPage());
    lastPage->setEnabled(edits.canShowNextPage());
    addPage->setEnabled(edits.canEdit());
    deletePage->setEnabled(edits.canDeletePageOnShow());
    clearAllPages->setEnabled(edits.canEdit());
    // Moving needs an editable document with at least two pages. For example, with page 1 of 3 on
    // show, Right and To Last are enabled but Left and To First are not; with page 3 of 3 it is
    // the reverse.
    const bool canMove = edits.canEdit() && m_session.document().pageCount() > 1;
    const int page = m_session.currentPage();
    const int count = m_session.document().pageCount();
    movePageFirst->setEnabled(canMove && page > 1);
    movePagePrevious->setEnabled(canMove && page > 1);
    movePageNext->setEnabled(canMove && page < count);
    movePageLast->setEnabled(canMove && page < count);
    movePageTo->setEnabled(canMove);
}
