// The editor as `corvessa-mapper` starts it, up to its first shown window.
#include "FirstPaint.h"
#include "cloud/CloudClient.h"
#include "cloud/CloudRequests.h"
#include "cloud/KeychainCredentialStore.h"
#include "cloud/StoredCredentials.h"
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "ui/DesktopFileOpener.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa Mapper"));
    MessageBoxPrompts prompts;
    DesktopFileOpener opener;
    QSettings settings;
    KeychainCredentialStore pins;
    StoredCredentials credentials(settings, pins);
    CloudClient client(CloudRequests::configuredBaseUrl(settings));
    auto *session = new EditorSession(QDir::homePath(), prompts, opener);
    // Scanning starts before the cloud actions and the window are built.
    session->startScanAhead();
    auto *cloud = new CloudActions(client, credentials, *session, prompts);
    MainWindow window(*session, *cloud);
    // The session and the cloud actions take the window as their Qt parent, so they are deleted
    // with it.
    session->setParent(&window);
    cloud->setParent(&window);
    prompts.setParent(&window);
    // FirstPaint ends the process after the first paint, so app.exec() does not return normally
    // here.
    new FirstPaint(&window);
    window.show();
    return app.exec();
}
