/*
 * Shows alerts and discard questions as application-modal message boxes over m_parent. The title
 * is both the window title and the main text, and the detail is the informative text, both shown
 * as plain text. exec() blocks until the box closes.
 */
#include "panel/MessageBoxAlert.h"

#include <QLabel>
#include <QMessageBox>

void MessageBoxAlert::alertUser(const QString &title, const QString &detail)
{
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(detail);
    // Details hold file paths and parameter names: show them as written.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool MessageBoxAlert::confirmDiscard(const QString &title, const QString &detail)
{
    QMessageBox box(QMessageBox::Question, title, title,
                    QMessageBox::Discard | QMessageBox::Cancel, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(detail);
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // Cancel as the default keeps a stray Enter from throwing the edits away.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Discard;
}
