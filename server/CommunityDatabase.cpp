#include "server/CommunityDatabase.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Each step brings the schema one version further; a step is never changed
// once released, a new one is added. {serial} and {blob} stand for the types
// that the two databases spell differently.
const QList<QStringList> &migrations()
{
    // Step i holds schema version i + 1, so latestSchemaVersion is the number of steps. All
    // statements of the steps still due run in order inside migrate's single transaction.
    static const QList<QStringList> steps = {
        {
            QStringLiteral("CREATE TABLE users (name TEXT PRIMARY KEY, email TEXT NOT NULL, "
                           "pin_salt {blob} NOT NULL, pin_digest {blob} NOT NULL, "
                           "pin_rounds INTEGER NOT NULL, created TEXT NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE login_failures (name TEXT NOT NULL, failed_at BIGINT NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX login_failures_by_name ON login_failures (name, failed_at)"),
            QStringLiteral("CREATE TABLE sessions (token_digest TEXT PRIMARY KEY, "
                           "name TEXT NOT NULL REFERENCES users (name) ON DELETE CASCADE, "
                           "expires_at BIGINT NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE patches (id {serial}, plugin TEXT NOT NULL, "
                "user_name TEXT NOT NULL, comments TEXT NOT NULL, uploaded TEXT NOT NULL, "
                "downloads BIGINT NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX patches_by_plugin ON patches (plugin, id)"),
            // The files apart from their listing rows, so a listing never
            // walks past them.
            QStringLiteral("CREATE TABLE patch_files (patch_id BIGINT PRIMARY KEY "
                           "REFERENCES patches (id) ON DELETE CASCADE, content {blob} NOT NULL)"),
            // Goes up with every change to a plug-in's listing, so a listing
            // built earlier can be served again while it is still current.
            QStringLiteral("CREATE TABLE listing_revisions (plugin TEXT PRIMARY KEY, "
                           "revision BIGINT NOT NULL)"),
        },
    };
    return steps;
}

// Example: "id {serial}" becomes "id INTEGER PRIMARY KEY AUTOINCREMENT" for SQLite and "id
// BIGSERIAL PRIMARY KEY" for PostgreSQL; {blob} becomes BLOB or BYTEA.
QString forDialect(QString statement, DatabaseLocation::Kind kind)
{
    const bool sqlite = kind == DatabaseLocation::Kind::Sqlite;
    statement.replace(QLatin1String("{serial}"),
                      sqlite ? QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT")
                             : QLatin1String("BIGSERIAL PRIMARY KEY"));
    statement.replace(QLatin1String("{blob}"),
                      sqlite ? QLatin1String("BLOB") : QLatin1String("BYTEA"));
    return statement;
}

// Instances that start together take turns at the schema.
constexpr int MigrationLockKey = 731042;

// Forward-only lets the driver stream rows without keeping them for going back. The ? placeholders
// are bound by position, in the order of the addBindValue calls.
QSqlQuery prepared(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    return query;
}
} // namespace

// Only records the name and kind; the connection itself is added in open, and the destructor
// removes whatever name the object still holds.
CommunityDatabase::CommunityDatabase(const QString &connectionName, DatabaseLocation::Kind kind)
    : m_connectionName(connectionName), m_kind(kind)
{
}

CommunityDatabase::CommunityDatabase(CommunityDatabase &&other) noexcept
    : m_connectionName(std::move(other.m_connectionName)), m_kind(other.m_kind),
      m_lastError(std::move(other.m_lastError))
{
    // Clearing the moved-from name makes its destructor skip removal, so the connection is removed
    // once, by the new owner.
    other.m_connectionName.clear();
}

CommunityDatabase::~CommunityDatabase()
{
    if (m_connectionName.isEmpty())
        return;
    {
        // The handle lives in its own scope so it is gone before removeDatabase, which Qt warns
        // about while any handle to the connection still exists.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The version reached by running every step; with the single step above this is 1.
int CommunityDatabase::latestSchemaVersion()
{
    return static_cast<int>(migrations().size());
}

QSqlDatabase CommunityDatabase::connection() const
{
    // false tells Qt not to open the connection. The handle may be closed, and queries on it then
    // fail and report through their lastError.
    return QSqlDatabase::database(m_connectionName, false);
}

// Always returns false, so a bool method can end with "return exec() || failed(...)" and an
// Outcome method can call it before a comma.
bool CommunityDatabase::failed(const QString &what, const QString &why)
{
    m_lastError = QStringLiteral("%1: %2").arg(what, why);
    return false;
}

std::optional<CommunityDatabase> CommunityDatabase::open(const DatabaseLocation &location,
                                                         const QString &connectionName,
                                                         QString *error)
{
    const bool sqlite = location.kind == DatabaseLocation::Kind::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver);
        return std::nullopt;
    }
    // Made before addDatabase so that on every early return its destructor removes the connection
    // name again. db is declared later and so is destroyed first, leaving no handle at that
    // moment.
    CommunityDatabase database(connectionName, location.kind);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
    if (sqlite) {
        const QFileInfo file(location.sqlitePath);
        // mkpath also succeeds when the folder already exists, and it creates any missing parents.
        if (!QDir().mkpath(file.absolutePath())) {
            *error = QStringLiteral("cannot create the folder %1").arg(file.absolutePath());
            return std::nullopt;
        }
        db.setDatabaseName(location.sqlitePath);
        // A connection that finds the file locked waits up to 10000 ms before failing, instead of
        // failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setUserName(location.user);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setConnectOptions(location.connectOptions);
    }
    if (!db.open()) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(location.describe(), db.lastError().text());
        return std::nullopt;
    }
    if (sqlite) {
        // WAL lets readers go on while an upload commits; FULL makes a commit
        // durable before the reply says the mapping is shared.
        for (const char *pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            QSqlQuery query(db);
            if (!query.exec(QString::fromLatin1(pragma))) {
                *error = QStringLiteral("cannot set up %1: %2")
                             .arg(location.describe(), query.lastError().text());
                return std::nullopt;
            }
        }
    }
    if (!database.migrate(error))
        return std::nullopt;
    // Moving into the optional clears the local's name, so only the returned object removes the
    // connection.
    return std::optional<CommunityDatabase>(std::move(database));
}

// Only PostgreSQL is probed, since an SQLite file has no server link to lose. SELECT 1 tells
// whether the link still works; if not, the connection is closed and opened again with the
// settings open gave it. A failed reopen is left in lastError.
void CommunityDatabase::reconnectIfDropped()
{
    if (m_kind != DatabaseLocation::Kind::Postgres)
        return;
    QSqlDatabase db = connection();
    QSqlQuery probe(db);
    if (db.isOpen() && probe.exec(QStringLiteral("SELECT 1")))
        return;
    db.close();
    if (!db.open())
        m_lastError = QStringLiteral("cannot reconnect: %1").arg(db.lastError().text());
}

// Returns -1 when the table cannot be read, and 0 for an empty table through COALESCE, which is
// the state of a new database.
int CommunityDatabase::schemaVersion() const
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

// On PostgreSQL an advisory lock makes instances run this one at a time: the second waits, then
// finds the version already raised and runs no step. The version table is created before the
// transaction. SQLite's BEGIN IMMEDIATE takes the write lock at once, so two processes cannot both
// read the old version and both apply a step.
bool CommunityDatabase::migrate(QString *error)
{
    QSqlDatabase db = connection();
    const bool sqlite = m_kind == DatabaseLocation::Kind::Sqlite;
    QSqlQuery query(db);
    auto run = [&](const QString &statement) {
        if (query.exec(statement))
            return true;
        *error = QStringLiteral("cannot update the database schema: %1 (%2)")
                     .arg(query.lastError().text(), statement);
        return false;
    };
    if (!sqlite && !run(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(MigrationLockKey)))
        return false;
    bool ok = run(QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) &&
              run(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    if (ok) {
        const int current = schemaVersion();
        if (current < 0) {
            *error = QStringLiteral("cannot read the database schema's version");
            ok = false;
        } else if (current > latestSchemaVersion()) {
            *error = QStringLiteral("the database was made by a newer corvessa-cloud (schema %1; "
                                    "this one knows up to %2)")
                         .arg(current)
                         .arg(latestSchemaVersion());
            ok = false;
        }
        // Example: a new database reads 0 with latest 1, so step 1 runs and version 1 is inserted.
        // A database at 1 runs nothing, and one at 2 was refused above because this code does not
        // know its tables.
        for (int version = current + 1; ok && version <= latestSchemaVersion(); ++version) {
            for (const QString &statement : migrations().at(version - 1))
                ok = ok && run(forDialect(statement, m_kind));
            ok = ok && run(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)")
                               .arg(version));
        }
        // Commits only if every step succeeded. The trailing "&& ok" keeps a failure false even
        // when the ROLLBACK itself succeeds, and a failed COMMIT fails the whole.
        ok = run(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) && ok;
    }
    // The unlock runs whatever happened before it, so a failed migration does not keep the lock;
    // its result is not checked.
    if (!sqlite)
        query.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(MigrationLockKey));
    return ok;
}

// Looks the name up first so a taken name answers Refused without depending on a driver error. A
// failed insert is then checked once more, below.
CommunityDatabase::Outcome CommunityDatabase::createUser(const QString &name, const QString &email,
                                                         const PinDigest::Stored &pin,
                                                         const QDateTime &now)
{
    QSqlQuery exists = prepared(connection(), QStringLiteral("SELECT 1 FROM users WHERE name = ?"));
    exists.addBindValue(name);
    if (!exists.exec())
        return failed(QStringLiteral("looking up a user"), exists.lastError().text()),
               Outcome::Failed;
    if (exists.next())
        return Outcome::Refused;
    QSqlQuery insert = prepared(
        connection(), QStringLiteral("INSERT INTO users (name, email, pin_salt, pin_digest, "
                                     "pin_rounds, created) VALUES (?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(name);
    insert.addBindValue(email);
    insert.addBindValue(pin.salt);
    insert.addBindValue(pin.digest);
    insert.addBindValue(pin.rounds);
    // Times are stored as UTC ISO 8601 text, which sorts in time order as plain text.
    insert.addBindValue(now.toUTC().toString(Qt::ISODate));
    if (insert.exec())
        return Outcome::Done;
    // Two requests for one name at once: the second meets the primary key.
    QSqlQuery again = prepared(connection(), QStringLiteral("SELECT 1 FROM users WHERE name = ?"));
    again.addBindValue(name);
    // A failed insert whose name now exists is the race described above and answers Refused.
    // Anything else is Failed, with the insert's error.
    if (again.exec() && again.next())
        return Outcome::Refused;
    failed(QStringLiteral("creating a user"), insert.lastError().text());
    return Outcome::Failed;
}

CommunityDatabase::Outcome CommunityDatabase::removeUser(const QString &name)
{
    QSqlQuery remove = prepared(connection(), QStringLiteral("DELETE FROM users WHERE name = ?"));
    remove.addBindValue(name);
    if (!remove.exec())
        return failed(QStringLiteral("removing a user"), remove.lastError().text()),
               Outcome::Failed;
    return Outcome::Done;
}

// Three results: *failedToRead true on a query error; an empty optional with it false when no user
// has that name; otherwise the salt, digest and rounds the PIN was hashed with.
std::optional<PinDigest::Stored> CommunityDatabase::storedPin(const QString &name,
                                                              bool *failedToRead)
{
    *failedToRead = false;
    QSqlQuery query =
        prepared(connection(), QStringLiteral("SELECT pin_salt, pin_digest, pin_rounds "
                                              "FROM users WHERE name = ?"));
    query.addBindValue(name);
    if (!query.exec()) {
        *failedToRead = true;
        failed(QStringLiteral("reading a PIN digest"), query.lastError().text());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    PinDigest::Stored stored;
    stored.salt = query.value(0).toByteArray();
    stored.digest = query.value(1).toByteArray();
    stored.rounds = query.value(2).toInt();
    return stored;
}

// Example: a failure at 100000 seconds deletes this name's failures before 13600. The prune's
// result is not checked, because the failure itself is already stored, so the method still answers
// true.
bool CommunityDatabase::recordLoginFailure(const QString &name, qint64 at)
{
    QSqlQuery insert = prepared(
        connection(), QStringLiteral("INSERT INTO login_failures (name, failed_at) VALUES (?, ?)"));
    insert.addBindValue(name);
    insert.addBindValue(at);
    if (!insert.exec())
        return failed(QStringLiteral("recording a failed log-in"), insert.lastError().text());
    // Failures older than a day no longer count for anything.
    QSqlQuery prune = prepared(connection(), QStringLiteral("DELETE FROM login_failures "
                                                            "WHERE name = ? AND failed_at < ?"));
    prune.addBindValue(name);
    prune.addBindValue(at - 24 * 3600);
    prune.exec();
    return true;
}

// Newest first and at most count rows, so the first entry is the latest failure and the last is
// the oldest of those returned.
std::optional<QList<qint64>> CommunityDatabase::latestLoginFailures(const QString &name, int count)
{
    QSqlQuery query =
        prepared(connection(), QStringLiteral("SELECT failed_at FROM login_failures "
                                              "WHERE name = ? ORDER BY failed_at DESC LIMIT ?"));
    query.addBindValue(name);
    query.addBindValue(count);
    if (!query.exec()) {
        failed(QStringLiteral("reading failed log-ins"), query.lastError().text());
        return std::nullopt;
    }
    QList<qint64> times;
    while (query.next())
        times.append(query.value(0).toLongLong());
    return times;
}

bool CommunityDatabase::clearLoginFailures(const QString &name)
{
    QSqlQuery remove =
        prepared(connection(), QStringLiteral("DELETE FROM login_failures WHERE name = ?"));
    remove.addBindValue(name);
    return remove.exec() ||
           failed(QStringLiteral("clearing failed log-ins"), remove.lastError().text());
}

// First deletes every user's expired sessions, with the result unchecked, which keeps the table to
// about the live sessions. The digest is stored as hex text to fit the TEXT key, and sessionUser
// encodes it the same way, so lookups match.
bool CommunityDatabase::createSession(const QByteArray &tokenDigest, const QString &name,
                                      qint64 expiresAt)
{
    QSqlQuery prune =
        prepared(connection(), QStringLiteral("DELETE FROM sessions WHERE expires_at < ?"));
    prune.addBindValue(QDateTime::currentSecsSinceEpoch());
    prune.exec();
    QSqlQuery insert =
        prepared(connection(), QStringLiteral("INSERT INTO sessions (token_digest, name, "
                                              "expires_at) VALUES (?, ?, ?)"));
    insert.addBindValue(QString::fromLatin1(tokenDigest.toHex()));
    insert.addBindValue(name);
    insert.addBindValue(expiresAt);
    return insert.exec() || failed(QStringLiteral("starting a session"), insert.lastError().text());
}

// A session counts only while expires_at is later than now. No matching row gives an empty string,
// and a query error gives an empty optional.
std::optional<QString> CommunityDatabase::sessionUser(const QByteArray &tokenDigest, qint64 now)
{
    QSqlQuery query =
        prepared(connection(), QStringLiteral("SELECT name FROM sessions "
                                              "WHERE token_digest = ? AND expires_at > ?"));
    query.addBindValue(QString::fromLatin1(tokenDigest.toHex()));
    query.addBindValue(now);
    if (!query.exec()) {
        failed(QStringLiteral("reading a session"), query.lastError().text());
        return std::nullopt;
    }
    return query.next() ? query.value(0).toString() : QString();
}

// An insert-or-increment: a plug-in's first change makes revision 1 and each later one adds 1, so
// 0 from listingRevision can only mean nothing changed yet.
bool CommunityDatabase::bumpListingRevision(const QString &plugin)
{
    QSqlQuery bump =
        prepared(connection(),
                 QStringLiteral("INSERT INTO listing_revisions (plugin, revision) VALUES (?, 1) "
                                "ON CONFLICT (plugin) DO UPDATE "
                                "SET revision = listing_revisions.revision + 1"));
    bump.addBindValue(plugin);
    return bump.exec() ||
           failed(QStringLiteral("updating a listing's revision"), bump.lastError().text());
}

// One transaction covers the listing row, whose generated id RETURNING gives back, then the file
// under that id, then the revision bump. Any failure resets id and rolls everything back, so a row
// without its file, or without a raised revision, is never committed.
std::optional<qint64> CommunityDatabase::addPatch(const QString &plugin, const QString &userName,
                                                  const QString &comments,
                                                  const QDateTime &uploaded,
                                                  const QByteArray &content)
{
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        failed(QStringLiteral("storing a mapping"), db.lastError().text());
        return std::nullopt;
    }
    // id doubles as the success flag: each later step runs only while it holds a value.
    std::optional<qint64> id;
    {
        QSqlQuery insert =
            prepared(db, QStringLiteral("INSERT INTO patches (plugin, user_name, comments, "
                                        "uploaded) VALUES (?, ?, ?, ?) RETURNING id"));
        insert.addBindValue(plugin);
        insert.addBindValue(userName);
        insert.addBindValue(comments);
        insert.addBindValue(uploaded.toUTC().toString(Qt::ISODate));
        if (insert.exec() && insert.next())
            id = insert.value(0).toLongLong();
        else
            failed(QStringLiteral("storing a mapping"), insert.lastError().text());
    }
    if (id) {
        QSqlQuery file = prepared(db, QStringLiteral("INSERT INTO patch_files (patch_id, content) "
                                                     "VALUES (?, ?)"));
        file.addBindValue(*id);
        file.addBindValue(content);
        if (!file.exec()) {
            failed(QStringLiteral("storing a mapping's file"), file.lastError().text());
            id.reset();
        }
    }
    if (id && !bumpListingRevision(plugin))
        id.reset();
    if (id && !db.commit()) {
        failed(QStringLiteral("storing a mapping"), db.lastError().text());
        id.reset();
    }
    if (!id)
        db.rollback();
    return id;
}

// Answers 0 when the plug-in has no row, meaning nothing was ever uploaded for it.
std::optional<qint64> CommunityDatabase::listingRevision(const QString &plugin)
{
    QSqlQuery query = prepared(
        connection(), QStringLiteral("SELECT revision FROM listing_revisions WHERE plugin = ?"));
    query.addBindValue(plugin);
    if (!query.exec()) {
        failed(QStringLiteral("reading a listing's revision"), query.lastError().text());
        return std::nullopt;
    }
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Rows come newest first by id. The file content lives in patch_files and is not read here.
std::optional<QList<CommunityDatabase::Patch>> CommunityDatabase::patchesOf(const QString &plugin)
{
    QSqlQuery query = prepared(
        connection(), QStringLiteral("SELECT id, plugin, user_name, comments, uploaded, downloads "
                                     "FROM patches WHERE plugin = ? ORDER BY id DESC"));
    query.addBindValue(plugin);
    if (!query.exec()) {
        failed(QStringLiteral("listing mappings"), query.lastError().text());
        return std::nullopt;
    }
    QList<Patch> patches;
    while (query.next()) {
        Patch patch;
        patch.id = query.value(0).toLongLong();
        patch.plugin = query.value(1).toString();
        patch.userName = query.value(2).toString();
        patch.comments = query.value(3).toString();
        patch.uploaded = query.value(4).toString();
        patch.downloads = query.value(5).toLongLong();
        patches.append(patch);
    }
    return patches;
}

// The download count appears in each listing entry, so the plug-in that RETURNING names has its
// revision raised in the same transaction. No row for the id gives Refused. A refused id or any
// failure rolls the transaction back.
CommunityDatabase::Outcome CommunityDatabase::countDownload(qint64 id)
{
    QSqlDatabase db = connection();
    if (!db.transaction())
        return failed(QStringLiteral("counting a download"), db.lastError().text()),
               Outcome::Failed;
    Outcome outcome = Outcome::Failed;
    QString plugin;
    {
        QSqlQuery update =
            prepared(db, QStringLiteral("UPDATE patches SET downloads = downloads + 1 "
                                        "WHERE id = ? RETURNING plugin"));
        update.addBindValue(id);
        if (!update.exec())
            failed(QStringLiteral("counting a download"), update.lastError().text());
        else if (update.next()) {
            plugin = update.value(0).toString();
            outcome = Outcome::Done;
        } else
            outcome = Outcome::Refused;
    }
    if (outcome == Outcome::Done && !bumpListingRevision(plugin))
        outcome = Outcome::Failed;
    if (outcome == Outcome::Done && !db.commit()) {
        failed(QStringLiteral("counting a download"), db.lastError().text());
        outcome = Outcome::Failed;
    }
    if (outcome != Outcome::Done)
        db.rollback();
    return outcome;
}

// *content is written only on Done; Refused means no file row has that patch id.
CommunityDatabase::Outcome CommunityDatabase::fileContent(qint64 id, QByteArray *content)
{
    QSqlQuery query = prepared(
        connection(), QStringLiteral("SELECT content FROM patch_files WHERE patch_id = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return failed(QStringLiteral("reading a mapping"), query.lastError().text()),
               Outcome::Failed;
    if (!query.next())
        return Outcome::Refused;
    *content = query.value(0).toByteArray();
    return Outcome::Done;
}
