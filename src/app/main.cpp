#include "app/ViewController.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Preferences are keyed by these names; set them before anything reads QSettings.
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa Mapper"));
    QApplication::setQuitOnLastWindowClosed(true);

    ViewController window;
    window.setWindowTitle(QStringLiteral("Corvessa Mapper[*]")); // [*]: unsaved edits
    window.show();
    return app.exec();
}
