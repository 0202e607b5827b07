#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CloudCall;
class CloudClient;
class CloudDownload;
class EditorSession;
class LibraryListModel;
class LoginState;
class StoredCredentials;
class UserPrompts;

// The cloud windows the actions open and close.
enum class CloudWindow { Account, Upload, Library };

// What the community cloud's windows do: log-in and stored credentials, new
// accounts, sharing the plug-in's mapping, browsing the library and loading a
// download into the editor. Nothing here waits: each request's reply runs
// the rest of its action. While one is on its way the action is "busy" and
// the window holds other input; cancelling it counts as no reply.
class CloudActions : public QObject
{
    Q_OBJECT
public:
    CloudActions(CloudClient &client, StoredCredentials &credentials, EditorSession &session,
                 UserPrompts &prompts, QObject *parent = nullptr);
    ~CloudActions() override;

    // The client the actions talk through, e.g. to shorten its time-out.
    CloudClient &client() { return m_client; }
    LoginState &loginState() { return *m_login; }
    LibraryListModel &library() { return *m_library; }
    QItemSelectionModel &librarySelection() { return m_librarySelection; }
    // The comments of the library entry selected, or "".
    QString selectedComments() const;

    // From the request until the rest of its action has run: the call itself
    // is gone as soon as it has reported, while that rest still waits its turn.
    bool isBusy() const { return m_awaiting; }
    // The busy indicator's Cancel: the request on its way gets no reply.
    void cancelPending();
    bool isDownloading() const { return !m_download.isNull(); }

    // readPrefsFile: puts the stored user name and PIN to the cloud, once at
    // start-up, without holding the window; no alert either way.
    void checkStoredCredentials();
    // cwinLoginAttempt
    void attemptLogin(const QString &userName, const QString &pin);
    // cwinNewUserCreate
    void requestNewAccount(const QString &userName, const QString &emailAddress);
    // vxCommunityUploadBtn: the plug-in's file as saved, with the comments.
    void uploadMapping(const QString &comments);
    // vxCommunityLibraryDownload: lists what was shared for the plug-in.
    void listLibrary();
    // vxCommunityLoadSelectedDownload: registers, downloads and loads the
    // selected entry.
    void loadSelectedEntry();

signals:
    void busyChanged(bool busy, const QString &what);
    void windowRequested(CloudWindow window);
    void windowCloseRequested(CloudWindow window);
    // cwin_DownloadAvalableHighlighted: the selected entry's comments.
    void commentsChanged(const QString &comments);
    // A line for the status bar ("Downloading …").
    void statusMessage(const QString &message);

private:
    // Sends `call` as the one request on its way; `then` gets its reply text.
    void await(CloudCall *call, const QString &what,
               std::function<void(const QString &replyText)> then);
    void finishLogin(const QString &userName, const QString &replyText, bool pinStored);
    void downloadFinished(const QString &startedFor, const QString &destination, bool ok,
                          const QString &error, const QString &url);

    CloudClient &m_client;
    StoredCredentials &m_credentials;
    EditorSession &m_session;
    UserPrompts &m_prompts;
    LoginState *m_login;
    LibraryListModel *m_library;
    QItemSelectionModel m_librarySelection;
    QPointer<CloudCall> m_pending;
    bool m_awaiting = false;
    QPointer<CloudCall> m_startUpCheck;
    QPointer<CloudDownload> m_download;
    bool m_toldPinNotStored = false;
    bool m_storingLogin = false;
    bool m_userAttemptedLogin = false;
};
