#include "editor/EditorSession.h"
#include "ui/DesktopFileOpener.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Preferences are keyed by these names; set them before anything reads QSettings.
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa Mapper"));
    QApplication::setQuitOnLastWindowClosed(true);

    MessageBoxPrompts prompts;
    DesktopFileOpener opener;
    // The window owns the session, so every named object is found under it.
    auto *session = new EditorSession(QDir::homePath(), prompts, opener);
    session->startScanAhead(); // walks the folders while the window is built
    MainWindow window(*session);
    session->setParent(&window);
    prompts.setParent(&window);
    window.show();
    return app.exec();
}
