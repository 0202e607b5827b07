/*
 * Shows the UserPrompts questions as QMessageBox dialogs parented to m_parent. Each dialog is run
 * modally with exec, and the button pressed is mapped to the interface's answer type. Every box
 * goes through setPlainTexts, so title and detail are never read as markup and the box is
 * application-modal. Each question's default and escape buttons decide what Return and Escape
 * answer.
 */
#include "ui/MessageBoxPrompts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Details hold file paths and parameter names: show them as written.
void setPlainTexts(QMessageBox &box, const QString &title, const QString &detail)
{
    // setTextFormat covers only the main text. The informative label is a separate child, found by
    // its object name, and if it is not found this step is skipped.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(title);
    box.setText(title);
    box.setInformativeText(detail);
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
}
} // namespace

void MessageBoxPrompts::alertUser(const QString &title, const QString &detail)
{
    // The title serves as both the window title and the main text; the detail goes below it.
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, m_parent);
    setPlainTexts(box, title, detail);
    box.exec();
}

bool MessageBoxPrompts::confirmDiscard(const QString &title, const QString &detail)
{
    QMessageBox box(QMessageBox::Question, title, title, QMessageBox::Discard | QMessageBox::Cancel,
                    m_parent);
    setPlainTexts(box, title, detail);
    // Cancel is the default, so pressing Return never discards.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard;
}

UserPrompts::CloseAnswer MessageBoxPrompts::askSaveBeforeClose(const QString &title,
                                                               const QString &detail)
{
    QMessageBox box(QMessageBox::Question, title, title,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_parent);
    setPlainTexts(box, title, detail);
    box.setDefaultButton(QMessageBox::Save);
    // Escape or closing the box reports Cancel, and any result other than Save or Discard falls to
    // the default case.
    switch (box.exec()) {
    case QMessageBox::Save:
        return CloseAnswer::Save;
    case QMessageBox::Discard:
        return CloseAnswer::Discard;
    default:
        return CloseAnswer::Cancel;
    }
}

UserPrompts::RestoreAnswer MessageBoxPrompts::askRestoreEdits(const QString &title,
                                                              const QString &detail)
{
    // NoButton leaves only the two named buttons added below.
    QMessageBox box(QMessageBox::Question, title, title, QMessageBox::NoButton, m_parent);
    setPlainTexts(box, title, detail);
    // Named buttons: a standard Discard reads "Don't Save" on some platforms.
    // Neither Escape nor the title bar dismisses it: the answer is one of the two.
    QPushButton *restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    box.exec();
    // Only the Restore button maps to Restore; any other outcome counts as Discard.
    return box.clickedButton() == restore ? RestoreAnswer::Restore : RestoreAnswer::Discard;
}

bool MessageBoxPrompts::confirmQuitAnyway(const QString &title, const QString &detail)
{
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, m_parent);
    setPlainTexts(box, title, detail);
    QPushButton *quit = box.addButton(QStringLiteral("Quit anyway"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Escape keep the application: losing changes takes a click.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // True only for a click on "Quit anyway"; Return, Escape and closing the box all end on
    // Cancel.
    return box.clickedButton() == quit;
}
