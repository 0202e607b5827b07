/*
 * Opens a local path with the desktop's default application and reports whether that succeeded.
 */
#include "ui/DesktopFileOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopFileOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
