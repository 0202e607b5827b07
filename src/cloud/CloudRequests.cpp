#include "cloud/CloudRequests.h"

#include "model/CloudProtocol.h"
#include "model/PlistKeys.h"
#include "model/RegularFileReader.h"

#include <QSettings>
#include <QStringDecoder>

#include <cstring>

namespace CloudRequests {
namespace {
bool isUnreserved(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

bool isReserved(char byte)
{
    static constexpr char Delimiters[] = ":/?#[]@!$&'()*+,;=";
    return byte != '\0' && std::strchr(Delimiters, byte) != nullptr;
}

// UTF-8 of `text` with every byte that `keep` turns down written as %XX.
template <typename Keep> QByteArray percentEncoded(const QString &text, Keep keep)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char byte : utf8) {
        if (keep(byte)) {
            encoded.append(byte);
            continue;
        }
        const auto value = static_cast<unsigned char>(byte);
        encoded.append('%').append(Hex[value >> 4]).append(Hex[value & 0xF]);
    }
    return encoded;
}

CloudRequest post(const QString &baseUrl, const QByteArray &pathAndQuery)
{
    CloudRequest request;
    request.url = urlFromEncoded(baseUrl.toUtf8() + pathAndQuery);
    return request;
}

// "script?key=value&key=value", each value encoded as a query value.
QByteArray call(const char *script, std::initializer_list<std::pair<const char *, QString>> values)
{
    QByteArray text(script);
    char separator = '?';
    for (const auto &[key, value] : values) {
        text += separator;
        text += key;
        text += '=';
        text += encodedQueryValue(value);
        separator = '&';
    }
    return text;
}
} // namespace

QString configuredBaseUrl(const QSettings &settings)
{
    return settings.value(QLatin1String(BaseUrlKey), QLatin1String(DefaultBaseUrl)).toString();
}

QByteArray encodedQueryValue(const QString &value)
{
    return percentEncoded(value, isUnreserved);
}

QByteArray escapedUrl(const QString &text)
{
    return percentEncoded(text, [](char byte) { return isUnreserved(byte) || isReserved(byte); });
}

QUrl urlFromEncoded(const QByteArray &encoded)
{
    // Strict parsing keeps the bytes as they are; a base URL typed with a
    // stray space or the like is still tried, repaired the tolerant way.
    const QUrl strict = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return strict.isValid() ? strict : QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

CloudRequest checkUser(const QString &baseUrl, const QString &userName, const QString &pin)
{
    using namespace CloudProtocol;
    return post(baseUrl, call(CheckUserScript, {{UserNameKey, userName}, {PinCodeKey, pin}}));
}

CloudRequest checkUserExists(const QString &baseUrl, const QString &userName,
                             const QString &emailAddress)
{
    using namespace CloudProtocol;
    return post(baseUrl,
                call(CreateUserScript, {{UserNameKey, userName}, {EmailKey, emailAddress}}));
}

CloudRequest upload(const QString &baseUrl, const QString &loggedInUser, const QString &plugin,
                    const QString &comments, const QByteArray &fileBytes)
{
    using namespace CloudProtocol;
    CloudRequest request = post(
        baseUrl, call(UploadScript,
                      {{UploaderKey, loggedInUser}, {PluginKey, plugin}, {CommentsKey, comments}}));
    request.contentType = uploadContentType();
    request.body = uploadBody(fileBytes);
    return request;
}

CloudRequest listing(const QString &baseUrl, const QString &plugin)
{
    using namespace CloudProtocol;
    return post(baseUrl, call(ListingScript, {{PluginKey, plugin}}));
}

CloudRequest downloadRegistration(const QString &baseUrl, const QString &patchID)
{
    using namespace CloudProtocol;
    return post(baseUrl, call(DownloadRegistrationScript, {{PatchIdKey, patchID}}));
}

QUrl downloadUrl(const QString &baseUrl, const QString &fileLocation)
{
    return urlFromEncoded(escapedUrl(baseUrl + fileLocation));
}

QByteArray uploadContentType()
{
    return QByteArray("multipart/form-data; boundary=") + UploadBoundary;
}

QByteArray uploadBody(const QByteArray &fileBytes)
{
    const QByteArray delimiter = QByteArray("\r\n--") + UploadBoundary;
    return delimiter + "\r\n" + "Content-Disposition: form-data; name=\"" + UploadFieldName +
           "\"; filename=\"" + PlistFiles::ParameterOrderFileName + "\"\r\n" +
           "Content-Type: application/octet-stream\r\n\r\n" + fileBytes + delimiter + "--\r\n";
}

QByteArray uploadFileBytes(const QString &path)
{
    // The same reading as a pick's: a pipe or a device in the file's place
    // must not block the upload or fill memory.
    return RegularFileReader().read(path).bytes;
}

QString replyText(const QByteArray &body)
{
    // Stateless: a sequence cut off at the end is an error, not a state kept
    // for more bytes; a byte-order mark stays a character of the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

bool isLoginAccepted(const QString &replyText)
{
    return replyText == QLatin1String(LoginAccepted);
}
} // namespace CloudRequests
