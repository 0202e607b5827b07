// The editor as `corvessa-mapper` starts it, up to its first shown window.
#include "FirstPaint.h"
#include "editor/EditorSession.h"
#include "ui/DesktopFileOpener.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa Mapper"));
    MessageBoxPrompts prompts;
    DesktopFileOpener opener;
    auto *session = new EditorSession(QDir::homePath(), prompts, opener);
    session->startScanAhead(); // walks the folders while the window is built
    MainWindow window(*session);
    session->setParent(&window);
    prompts.setParent(&window);
    new FirstPaint(&window);
    window.show();
    return app.exec();
}
