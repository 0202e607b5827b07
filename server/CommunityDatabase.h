#pragma once
#include "server/DatabaseLocation.h"
#include "server/PinDigest.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
// The community's accounts, log-in sessions and shared mappings, in SQLite or
// PostgreSQL. Every statement binds its values; each change is one statement
// or one transaction, so a server killed at any moment leaves whole rows.
// Shared files live in the database too: a server instance keeps nothing of
// its own, and any number of them can serve one PostgreSQL database.
class CommunityDatabase
{
public:
    struct Patch
    {
        qint64 id = 0;
        QString plugin;
        QString userName;
        QString comments;
        QString uploaded; // ISO 8601, UTC
        qint64 downloads = 0;
    };
    enum class Outcome { Done, Refused, Failed };

    // Opens (creating it when missing) and brings the schema up to date.
    // `connectionName` must be unique per thread.
    static std::optional<CommunityDatabase> open(const DatabaseLocation &location,
                                                 const QString &connectionName, QString *error);
    CommunityDatabase(CommunityDatabase &&other) noexcept;
    CommunityDatabase &operator=(CommunityDatabase &&) = delete;
    CommunityDatabase(const CommunityDatabase &) = delete;
    ~CommunityDatabase();

    // Refused: the name is taken.
    Outcome createUser(const QString &name, const QString &email, const PinDigest::Stored &pin,
                       const QDateTime &now);
    Outcome removeUser(const QString &name);
    std::optional<PinDigest::Stored> storedPin(const QString &name, bool *failed);

    bool recordLoginFailure(const QString &name, qint64 at);
    // The times of the name's latest failures, newest first.
    std::optional<QList<qint64>> latestLoginFailures(const QString &name, int count);
    bool clearLoginFailures(const QString &name);

    bool createSession(const QByteArray &tokenDigest, const QString &name, qint64 expiresAt);
    // The user whose unexpired session the token digest names; empty when none.
    std::optional<QString> sessionUser(const QByteArray &tokenDigest, qint64 now);

    // The new patch's number, or nullopt when the database failed.
    std::optional<qint64> addPatch(const QString &plugin, const QString &userName,
                                   const QString &comments, const QDateTime &uploaded,
                                   const QByteArray &content);
    std::optional<QList<Patch>> patchesOf(const QString &plugin);
    // A number that changes whenever the plug-in's listing does (an upload, a
    // counted download); 0 for a plug-in nobody has shared a mapping for.
    std::optional<qint64> listingRevision(const QString &plugin);
    Outcome countDownload(qint64 id); // Refused: no such patch
    // Refused: no such patch.
    Outcome fileContent(qint64 id, QByteArray *content);

    QString lastError() const { return m_lastError; }
    // After a failure: a PostgreSQL connection that the server or the
    // network dropped is opened again, so the next request can succeed.
    void reconnectIfDropped();
    int schemaVersion() const;
    static int latestSchemaVersion();

private:
    CommunityDatabase(const QString &connectionName, DatabaseLocation::Kind kind);
    QSqlDatabase connection() const;
    bool migrate(QString *error);
    bool failed(const QString &what, const QString &why);
    bool bumpListingRevision(const QString &plugin);

    QString m_connectionName;
    DatabaseLocation::Kind m_kind;
    QString m_lastError;
};
