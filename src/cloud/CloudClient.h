#pragma once

#include "cloud/CloudRequest.h"

#include <QObject>
#include <QString>

class CloudCall;
class CloudDownload;
class QNetworkAccessManager;
struct LibraryEntry;

// Talks to the community cloud below one base URL. Every call is sent at once
// and answers later through the handle it returns; nothing here waits.
class CloudClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTransferTimeoutMs = 60'000;
    static constexpr qint64 DefaultDownloadSizeCap = 16 * 1024 * 1024;

    // `baseUrl` is absolute and ends in "/" (see CloudRequests::configuredBaseUrl).
    explicit CloudClient(const QString &baseUrl, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }
    // How long a call or download may go without data before it gives up.
    int transferTimeout() const { return m_transferTimeoutMs; }
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // The largest library file a download accepts.
    qint64 downloadSizeCap() const { return m_downloadSizeCap; }
    void setDownloadSizeCap(qint64 bytes) { m_downloadSizeCap = bytes; }

    // Does the cloud know this user with this PIN? (CloudRequests::isLoginAccepted)
    CloudCall *checkUser(const QString &userName, const QString &pin);
    CloudCall *checkUserExists(const QString &userName, const QString &emailAddress);
    // Sends the file at `filePath` as the plug-in's mapping, in the name of
    // `loggedInUser` (CloudRequests::NobodyLoggedIn while nobody is).
    CloudCall *upload(const QString &loggedInUser, const QString &plugin, const QString &comments,
                      const QString &filePath);
    // The library's mappings for a plug-in (LibraryEntry::fromListingReply).
    CloudCall *listPlists(const QString &plugin);
    // Tells the cloud that the entry is being downloaded.
    CloudCall *registerDownload(const LibraryEntry &entry);
    // Fetches the entry's file into `destinationPath`.
    CloudDownload *download(const LibraryEntry &entry, const QString &destinationPath);

    // Sends a built request as a POST with its own body and Content-Type only.
    CloudCall *send(const CloudRequest &request);

private:
    QNetworkAccessManager *m_manager;
    QString m_baseUrl;
    int m_transferTimeoutMs = DefaultTransferTimeoutMs;
    qint64 m_downloadSizeCap = DefaultDownloadSizeCap;
};
