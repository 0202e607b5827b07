#include "server/ListingCache.h"

std::optional<QByteArray> ListingCache::find(const QString &plugin, qint64 revision) const
{
    const auto found = m_entries.constFind(plugin);
    if (found == m_entries.constEnd() || found->revision != revision)
        return std::nullopt;
    return found->json;
}

void ListingCache::store(const QString &plugin, qint64 revision, const QByteArray &json)
{
    // Bounded: many plug-ins listed once each must not grow the server.
    if (m_entries.size() >= MaxPlugins && !m_entries.contains(plugin))
        m_entries.clear();
    m_entries.insert(plugin, Entry{revision, json});
}
