#include "cloud/CloudClient.h"
#include "cloud/CloudRequests.h"
#include "cloud/KeychainCredentialStore.h"
#include "cloud/StoredCredentials.h"
#include "editor/CloudActions.h"
#include "editor/DraftKeeper.h"
#include "editor/EditorSession.h"
#include "editor/QuitDecision.h"
#include "store/SavedDataStore.h"
#include "ui/DesktopFileOpener.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Preferences are keyed by these names; set them before anything reads QSettings.
    QCoreApplication::setOrganizationName(QStringLiteral("Vexlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa Mapper"));
    QApplication::setQuitOnLastWindowClosed(true);

    MessageBoxPrompts prompts;
    DesktopFileOpener opener;
    QSettings settings;
    KeychainCredentialStore pins;
    StoredCredentials credentials(settings, pins);
    CloudClient client(CloudRequests::configuredBaseUrl(settings));
    // The window owns the session and the cloud actions, so every named
    // object is found under it.
    auto *session = new EditorSession(QDir::homePath(), prompts, opener);
    session->startScanAhead(); // walks the folders while the window is built
    auto *cloud = new CloudActions(client, credentials, *session, prompts);
    // The saved data (drafts of unsaved edits) is opened when first needed.
    SavedDataStore store(SavedDataStore::standardDataFolder());
    auto *drafts = new DraftKeeper(*session, store, prompts, session);
    QuitDecision quit(*session, *drafts, store, prompts);
    MainWindow window(*session, *cloud, &quit);
    session->setParent(&window);
    cloud->setParent(&window);
    prompts.setParent(&window);
    window.show();
    return app.exec();
}
