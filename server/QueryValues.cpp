/*
 * Splits a query string on '&' and '=', percent-decodes each key and value, and refuses the whole
 * query if any value is not valid UTF-8 or holds a NUL. Keys made only of letters, digits, '_',
 * '-' and '.' are also joined into the key list kept for the log.
 */
#include "server/QueryValues.h"
#include <QStringDecoder>

namespace {
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // The decoder is stateless, so hasError reports only this buffer; an incomplete sequence at
    // its end counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isPlainKey(const QByteArray &key)
{
    for (const char c : key) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain)
            return false;
    }
    // An empty key is not plain, so a pair like "=x" adds nothing to the key names.
    return !key.isEmpty();
}
} // namespace

std::optional<QueryValues> QueryValues::parse(const QByteArray &query)
{
    QueryValues result;
    if (query.isEmpty())
        return result;
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key =
            QByteArray::fromPercentEncoding(equals < 0 ? pair : pair.left(equals));
        // A pair without '=', such as "flag", gets an empty raw value, which decodes to a null
        // string.
        const QByteArray raw = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        const std::optional<QString> value = strictUtf8(QByteArray::fromPercentEncoding(raw));
        if (!value || value->contains(QChar(u'\0')))
            return std::nullopt;
        if (isPlainKey(key)) {
            if (!result.m_keyNames.isEmpty())
                result.m_keyNames += '&';
            result.m_keyNames += key;
        }
        // The first value wins: "a=1&a=2" keeps "1", though both keys appear in the key names. A
        // present but empty value is stored as "" rather than null, so value() can tell it from a
        // missing key.
        if (!result.m_values.contains(key))
            result.m_values.insert(key, value->isNull() ? QStringLiteral("") : *value);
    }
    return result;
}
