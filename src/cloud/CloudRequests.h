#pragma once

#include "cloud/CloudRequest.h"
#include "model/CloudProtocol.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QSettings;

// The cloud's wire format: how each call's URL and body are built, how a
// reply's bytes are read, and where the cloud lives. Pure functions, so every
// byte that goes out can be checked without a network.
namespace CloudRequests {
inline constexpr char BaseUrlKey[] = "cloudBaseURL";
inline constexpr char DefaultBaseUrl[] = "http://127.0.0.1:8080/";
inline constexpr auto &NobodyLoggedIn = CloudProtocol::NobodyLoggedIn;
inline constexpr char UploadBoundary[] = "---------------------------14737809831466499882746641449";
inline constexpr auto &UploadFieldName = CloudProtocol::UploadFieldName;
inline constexpr auto &LoginAccepted = CloudProtocol::LoginAccepted;

// The base URL from the preferences: an absolute URL ending in "/".
QString configuredBaseUrl(const QSettings &settings);

// A query value as UTF-8 with every byte but the unreserved ones (letters,
// digits, "-._~") written as %XX, so no value can start or end a parameter.
QByteArray encodedQueryValue(const QString &value);
// A whole URL as UTF-8 with every byte that is neither unreserved nor a
// delimiter written as %XX: "/", "?", "&" and the like keep their meaning.
QByteArray escapedUrl(const QString &text);
// The URL for bytes already encoded, taken exactly as they are.
QUrl urlFromEncoded(const QByteArray &encoded);

// The five calls. `baseUrl` is followed directly by the script and its query.
CloudRequest checkUser(const QString &baseUrl, const QString &userName, const QString &pin);
CloudRequest checkUserExists(const QString &baseUrl, const QString &userName,
                             const QString &emailAddress);
// `loggedInUser` is sent as it is: NobodyLoggedIn while nobody is logged in.
CloudRequest upload(const QString &baseUrl, const QString &loggedInUser, const QString &plugin,
                    const QString &comments, const QByteArray &fileBytes);
CloudRequest listing(const QString &baseUrl, const QString &plugin);
CloudRequest downloadRegistration(const QString &baseUrl, const QString &patchID);
// Where a library entry's file is fetched from (with a GET).
QUrl downloadUrl(const QString &baseUrl, const QString &fileLocation);

// The upload's multipart form: one file field holding the bytes unchanged.
QByteArray uploadContentType();
QByteArray uploadBody(const QByteArray &fileBytes);
// The file to upload; a file that cannot be read uploads no bytes.
QByteArray uploadFileBytes(const QString &path);

// A reply body as text; bytes that are not UTF-8 read as no reply.
QString replyText(const QByteArray &body);
bool isLoginAccepted(const QString &replyText);
} // namespace CloudRequests
