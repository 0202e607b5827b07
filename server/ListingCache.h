#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
// Listings already built, each under the listing revision it was read at.
// The database is still asked for the revision on every request, so an
// upload through any server instance makes the next listing fresh.
class ListingCache
{
public:
    static constexpr int MaxPlugins = 512;

    std::optional<QByteArray> find(const QString &plugin, qint64 revision) const;
    void store(const QString &plugin, qint64 revision, const QByteArray &json);

private:
    struct Entry
    {
        qint64 revision = 0;
        QByteArray json;
    };
    QHash<QString, Entry> m_entries;
};
