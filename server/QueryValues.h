#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
// The values of a query string, decoded strictly: a value whose bytes are not
// UTF-8 makes the whole query unreadable, rather than turning into
// replacement characters that would be stored or compared as if sent. So
// does a NUL character: PostgreSQL text cannot hold one, and Qt's PostgreSQL
// driver cuts the statement short at it, which would fail as a database error.
// '+' stays a plus sign: the editor encodes a space as %20.
class QueryValues
{
public:
    static std::optional<QueryValues> parse(const QByteArray &query);
    bool has(const QByteArray &key) const { return m_values.contains(key); }
    // The first value given for the key; a null string when it is missing.
    QString value(const QByteArray &key) const { return m_values.value(key); }
    // The key names as sent (percent-encoded), for the request log.
    QByteArray keyNames() const { return m_keyNames; }

private:
    QHash<QByteArray, QString> m_values;
    QByteArray m_keyNames;
};
