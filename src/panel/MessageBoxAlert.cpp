#include "panel/MessageBoxAlert.h"

#include <QMessageBox>

void MessageBoxAlert::alertUser(const QString &title, const QString &detail)
{
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, m_parent);
    box.setInformativeText(detail);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
