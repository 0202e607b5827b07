/*
 * Runs the community cloud actions behind the editor's windows. Each user action checks isBusy,
 * then hands its request to await, which records it as the one pending call, emits busyChanged and
 * runs the rest of the action from a queued slot once the call reports its reply text. The
 * start-up credential check and the download are kept in their own guarded pointers, apart from
 * the pending call, so they never hold the window. A log-in the user types sets
 * m_userAttemptedLogin, which overrides the stored pair. The destructor disconnects and cancels
 * whatever calls are still alive.
 */
#include "editor/CloudActions.h"

#include "cloud/CloudCall.h"
#include "cloud/CloudClient.h"
#include "cloud/CloudDownload.h"
#include "cloud/CloudRequests.h"
#include "cloud/LibraryListModel.h"
#include "cloud/LoginState.h"
#include "cloud/StoredCredentials.h"
#include "editor/EditorSession.h"
#include "editor/UserPrompts.h"
#include "model/MappingReader.h"
#include "model/PlistKeys.h"

CloudActions::CloudActions(CloudClient &client, StoredCredentials &credentials,
                           EditorSession &session, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_client(client), m_credentials(credentials), m_session(session),
      m_prompts(prompts), m_login(new LoginState(this)), m_library(new LibraryListModel(this)),
      m_librarySelection(m_library)
{
    // The listing as the window's outlet names it.
    m_library->setObjectName(QStringLiteral("arrayController_downloadList"));
    // Any change of the current library row sends that row's comments, or empty text when no row
    // is current.
    connect(&m_librarySelection, &QItemSelectionModel::currentRowChanged, this,
            [this] { emit commentsChanged(selectedComments()); });
}

CloudActions::~CloudActions()
{
    // Nothing that arrives after the window has gone may run an action.
    for (QObject *pending :
         {static_cast<QObject *>(m_pending.data()), static_cast<QObject *>(m_startUpCheck.data()),
          static_cast<QObject *>(m_download.data())}) {
        // A QPointer is null once its object is gone; disconnecting before cancel keeps a finished
        // signal sent by cancel() from reaching this object as it is destroyed.
        if (pending)
            pending->disconnect(this);
    }
    if (m_pending)
        m_pending->cancel();
    if (m_startUpCheck)
        m_startUpCheck->cancel();
    if (m_download)
        m_download->cancel();
}

QString CloudActions::selectedComments() const
{
    // An invalid current index has row -1, which entryAt turns into null, so no selection gives
    // empty text.
    const LibraryEntry *entry = m_library->entryAt(m_librarySelection.currentIndex().row());
    return entry ? entry->userComments : QString();
}

void CloudActions::await(CloudCall *call, const QString &what,
                         std::function<void(const QString &)> then)
{
    // Only one call is tracked as pending, which is why every action checks isBusy before calling
    // this.
    m_pending = call;
    m_awaiting = true;
    emit busyChanged(true, what);
    // The rest of the action runs from the event loop itself, not from inside
    // the network reply's signal: it may show a modal alert.
    connect(
        call, &CloudCall::finished, this,
        [this, then](const QString &replyText) {
            // Busy is cleared before then runs, so an action started from then, or from an alert
            // it shows, is not refused as busy.
            m_pending = nullptr;
            m_awaiting = false;
            emit busyChanged(false, QString());
            then(replyText);
        },
        Qt::QueuedConnection);
}

void CloudActions::cancelPending()
{
    if (m_pending)
        m_pending->cancel(); // reports the empty text: the action goes on as without a reply
}

void CloudActions::checkStoredCredentials()
{
    // The stored pair can arrive after the user has already typed a log-in; the flag inside covers
    // that case.
    m_credentials.load([this](const QString &userName, const QString &pin) {
        // What the user typed meanwhile decides; the stored pair does not.
        if (m_userAttemptedLogin)
            return;
        // This check bypasses await, so isBusy stays false and the window stays usable while it
        // runs.
        CloudCall *call = m_client.checkUser(userName, pin);
        m_startUpCheck = call;
        connect(call, &CloudCall::finished, this, [this, userName](const QString &replyText) {
            // Checked again when the reply comes, since a log-in typed after the check was sent
            // decides instead.
            if (m_userAttemptedLogin)
                return;
            if (CloudRequests::isLoginAccepted(replyText))
                m_login->setLoggedIn(userName);
            else
                m_login->setLoggedOut();
        });
    });
}

void CloudActions::attemptLogin(const QString &userName, const QString &pin)
{
    // m_storingLogin covers the gap after await has cleared busy and before the credential store
    // answers, so a second log-in cannot interleave with the first one's store.
    if (isBusy() || m_storingLogin)
        return;
    // What the user types now decides; a start-up check still on its way does not.
    m_userAttemptedLogin = true;
    // Disconnect before cancel so the cancelled check's reply cannot change the login state.
    if (m_startUpCheck) {
        m_startUpCheck->disconnect(this);
        m_startUpCheck->cancel();
    }
    await(m_client.checkUser(userName, pin), tr("Logging in as %1…").arg(userName),
          [this, userName, pin](const QString &replyText) {
              // The pair is kept whatever the reply, so the next start puts it again.
              m_storingLogin = true;
              // The store runs before finishLogin, so any alert about an unstored PIN comes before
              // the log-in result.
              m_credentials.store(userName, pin, [this, userName, replyText](bool pinStored) {
                  // Away from the keychain job's own signal: alerts may follow.
                  QMetaObject::invokeMethod(
                      this,
                      [this, userName, replyText, pinStored] {
                          m_storingLogin = false;
                          finishLogin(userName, replyText, pinStored);
                      },
                      Qt::QueuedConnection);
              });
          });
}

void CloudActions::finishLogin(const QString &userName, const QString &replyText, bool pinStored)
{
    // m_toldPinNotStored limits this alert to once per CloudActions object; later store failures
    // stay silent.
    if (!pinStored && !m_toldPinNotStored) {
        m_toldPinNotStored = true;
        m_prompts.alertUser(QStringLiteral("PIN not stored"),
                            QStringLiteral("The system keychain is unavailable, so the PIN has "
                                           "not been stored and will be asked for again next "
                                           "start. It has not been written anywhere else."));
    }
    // An accepted reply closes the account window with no alert; any other reply shows the failure
    // alert and sets the state to logged out.
    if (CloudRequests::isLoginAccepted(replyText)) {
        m_login->setLoggedIn(userName);
        emit windowCloseRequested(CloudWindow::Account);
        return;
    }
    m_prompts.alertUser(QStringLiteral("Login failed"),
                        QStringLiteral("Please recheck your sign-in details and try again"));
    m_login->setLoggedOut();
}

void CloudActions::requestNewAccount(const QString &userName, const QString &emailAddress)
{
    if (isBusy())
        return;
    await(m_client.checkUserExists(userName, emailAddress), tr("Asking for a new account…"),
          [this](const QString &replyText) {
              // The server's reply text is shown exactly as received.
              m_prompts.alertUser(QStringLiteral("Create New User Response"), replyText);
          });
}

void CloudActions::uploadMapping(const QString &comments)
{
    const PluginEntry *selected = m_session.selectedPlugin();
    const QString path = m_session.texts().plistLocation;
    if (isBusy())
        return;
    // With no selected plug-in or an empty file path, nothing is sent; the status bar says why.
    if (!selected || path.isEmpty()) {
        emit statusMessage(tr("Pick a plug-in to share its mapping"));
        return;
    }
    // The file sent is the one at the session's plist location as it stands on disk, uploaded
    // under the user name LoginState reports.
    await(m_client.upload(m_login->loggedInUser(), selected->plugin, comments, path),
          tr("Sharing the mapping of %1…").arg(selected->plugin), [this](const QString &replyText) {
              m_prompts.alertUser(QStringLiteral("Upload notification"), replyText);
              emit windowCloseRequested(CloudWindow::Upload);
          });
}

void CloudActions::listLibrary()
{
    if (isBusy())
        return;
    // The old listing and comments are cleared before the selection check, so a call with no
    // plug-in still leaves an empty list.
    m_library->clear();
    emit commentsChanged(QString());
    const PluginEntry *selected = m_session.selectedPlugin();
    if (!selected) {
        emit statusMessage(tr("Pick a plug-in to see what others shared for it"));
        return;
    }
    await(m_client.listPlists(selected->plugin),
          tr("Listing the library for %1…").arg(selected->plugin),
          [this](const QString &replyText) {
              m_library->setEntries(LibraryEntry::fromListingReply(replyText));
              // Selecting row 0 fires currentRowChanged, which sends its comments; the explicit
              // emit below also covers an empty listing by sending empty text.
              if (m_library->rowCount() > 0)
                  m_librarySelection.setCurrentIndex(m_library->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
              emit windowRequested(CloudWindow::Library);
              emit commentsChanged(selectedComments());
          });
}

void CloudActions::loadSelectedEntry()
{
    if (isBusy())
        return;
    const LibraryEntry *selected = m_library->entryAt(m_librarySelection.currentIndex().row());
    if (!selected) {
        m_prompts.alertUser(QStringLiteral("No plist selected"),
                            QStringLiteral("Please select an item from the list before "
                                           "attempting to load into the current view"));
        return;
    }
    // A copy, so the lambdas below do not depend on the row staying in the model.
    const LibraryEntry entry = *selected;
    // The download is for the plug-in loaded now, and lands beside its file.
    const QString startedFor = m_session.texts().plistLocation;
    // E.g. for a file a.plist the destination is a.plist, a dot, then
    // PlistFiles::DownloadedSuffix.
    const QString destination =
        startedFor + QLatin1Char('.') + QLatin1String(PlistFiles::DownloadedSuffix);
    // The registration's reply text is ignored: the download starts whatever it says.
    await(
        m_client.registerDownload(entry), tr("Registering the download…"),
        [this, entry, startedFor, destination](const QString &) {
            // A newer download takes the place of one still on its way.
            if (m_download) {
                m_download->disconnect(this);
                m_download->cancel();
            }
            // Tracked in m_download rather than m_pending, so the window is not held busy during
            // the download; isDownloading reports it.
            CloudDownload *download = m_client.download(entry, destination);
            m_download = download;
            emit statusMessage(tr("Downloading %1…").arg(entry.fileLocation));
            connect(
                download, &CloudDownload::finished, this,
                [this, startedFor, destination](bool ok, const QString &error, const QString &url) {
                    downloadFinished(startedFor, destination, ok, error, url);
                },
                Qt::QueuedConnection);
        });
}

void CloudActions::downloadFinished(const QString &startedFor, const QString &destination, bool ok,
                                    const QString &error, const QString &url)
{
    // Cleared first, so isDownloading is false whatever the outcome.
    m_download = nullptr;
    if (!ok) {
        emit statusMessage(tr("Download failed"));
        m_prompts.alertUser(
            QStringLiteral("Download failed"),
            QStringLiteral("%1\n\n%2\n\nThe mapping on show has not changed.").arg(error, url));
        return;
    }
    emit statusMessage(tr("Download finished"));
    // Another plug-in picked meanwhile: the file is not this plug-in's to show.
    const auto loaded = m_session.loadedPlugin();
    // Compared by file location: with another plug-in loaded, or none, the downloaded file stays
    // on disk and is not loaded.
    if (!loaded || loaded->fileLocation != startedFor) {
        m_prompts.alertUser(
            QStringLiteral("Download not loaded"),
            QStringLiteral("The download was made for the plug-in whose file is\n\n%1\n\nwhich "
                           "is no longer the one being edited, so it has not been loaded. It "
                           "is kept here:\n\n%2")
                .arg(startedFor, destination));
        return;
    }
    MappingReader::Layout layout = MappingReader::read(destination, std::nullopt);
    // A false return leaves the mapping on show untouched; the alert gives the path where the
    // download stays.
    if (!m_session.showMappingAsEdit(std::move(layout), tr("Load Community Mapping"))) {
        m_prompts.alertUser(QStringLiteral("Download not loaded"),
                            QStringLiteral("The plug-in's own file cannot be read, so no "
                                           "mapping can be edited for it. The download is kept "
                                           "here:\n\n%1")
                                .arg(destination));
        return;
    }
    m_prompts.alertUser(QStringLiteral("OK Done"),
                        QStringLiteral("Loaded cloud file into interface memory, please remember "
                                       "to save if you wish to make this your new default "
                                       "mapping"));
}
