/*
 * Builds each request through CloudRequests and sends it at once through one QNetworkAccessManager
 * that the client owns. Every call but download goes through send as a POST and comes back as a
 * CloudCall parented to the client. Download sends a GET wrapped in a CloudDownload that carries
 * the current size cap. The transfer timeout and the cap are read at each call, so changing them
 * affects only later calls.
 */
#include "cloud/CloudClient.h"

#include "cloud/CloudCall.h"
#include "cloud/CloudDownload.h"
#include "cloud/CloudRequests.h"
#include "model/LibraryEntry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

CloudClient::CloudClient(const QString &baseUrl, QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_baseUrl(baseUrl)
{
}

CloudCall *CloudClient::checkUser(const QString &userName, const QString &pin)
{
    return send(CloudRequests::checkUser(m_baseUrl, userName, pin));
}

CloudCall *CloudClient::checkUserExists(const QString &userName, const QString &emailAddress)
{
    return send(CloudRequests::checkUserExists(m_baseUrl, userName, emailAddress));
}

CloudCall *CloudClient::upload(const QString &loggedInUser, const QString &plugin,
                               const QString &comments, const QString &filePath)
{
    // A file that cannot be read gives empty bytes, and the upload still goes out with an empty
    // file part.
    return send(CloudRequests::upload(m_baseUrl, loggedInUser, plugin, comments,
                                      CloudRequests::uploadFileBytes(filePath)));
}

CloudCall *CloudClient::listPlists(const QString &plugin)
{
    return send(CloudRequests::listing(m_baseUrl, plugin));
}

CloudCall *CloudClient::registerDownload(const LibraryEntry &entry)
{
    return send(CloudRequests::downloadRegistration(m_baseUrl, entry.patchID));
}

CloudDownload *CloudClient::download(const LibraryEntry &entry, const QString &destinationPath)
{
    QNetworkRequest request(CloudRequests::downloadUrl(m_baseUrl, entry.fileLocation));
    request.setTransferTimeout(m_transferTimeoutMs);
    return new CloudDownload(m_manager->get(request), destinationPath, m_downloadSizeCap, this);
}

CloudCall *CloudClient::send(const CloudRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(m_transferTimeoutMs);
    // Only the upload sets a content type; the other calls go out without the header.
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    // QNetworkAccessManager::post() adds "application/x-www-form-urlencoded"
    // to a URL with a query when no Content-Type is set; the cloud's calls
    // carry no header of ours, so the verb is sent by name instead.
    QNetworkReply *reply = m_manager->sendCustomRequest(networkRequest, "POST", request.body);
    return new CloudCall(reply, this);
}
