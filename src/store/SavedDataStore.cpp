#include "store/SavedDataStore.h"

#include "model/ControllerLayout.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <filesystem>
#include <system_error>

namespace {
// Never empty, since the helpers below return an empty string to mean success.
QString sqlError(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown SQLite error") : text;
}

// Runs one statement; its error text, or "" when it ran.
QString run(QSqlQuery &query)
{
    return query.exec() ? QString() : sqlError(query.lastError());
}

QString run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    return query.exec(statement) ? QString() : sqlError(query.lastError());
}

// An invalid time is stored as NULL, and timeFrom turns NULL back into an invalid time. Other
// times travel as milliseconds since the epoch, which is all MappingDraft compares.
QVariant timeValue(const QDateTime &time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant();
}

QDateTime timeFrom(const QVariant &value)
{
    return value.isNull() ? QDateTime()
                          : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// Lays out a new store, or checks that an existing one is of a layout this
// program reads; the error text, or "".
QString prepareSchema(const QSqlDatabase &db)
{
    QSqlQuery version(db);
    // A fresh SQLite file reads user_version 0, which is below SchemaVersion, so it gets the
    // tables.
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        return sqlError(version.lastError());
    const int found = version.value(0).toInt();
    version.finish();
    if (found == SavedDataStore::SchemaVersion)
        return {};
    if (found > SavedDataStore::SchemaVersion)
        return QStringLiteral("The saved data was written by a newer version of Corvessa Mapper "
                              "(layout %1; this version reads layout %2).")
            .arg(found)
            .arg(SavedDataStore::SchemaVersion);

    // Tables and version are written in one transaction. If any statement fails, the whole
    // transaction is rolled back, so the file keeps its old version and the next open tries again.
    const QString statements[] = {
        QStringLiteral("BEGIN"),
        QStringLiteral("CREATE TABLE drafts ("
                       " file_path TEXT PRIMARY KEY NOT NULL,"
                       " mode INTEGER NOT NULL,"
                       " page_count INTEGER NOT NULL,"
                       " file_size INTEGER NOT NULL,"
                       " file_modified_ms INTEGER,"
                       " edited_at_ms INTEGER)"),
        QStringLiteral("CREATE TABLE draft_slots ("
                       " file_path TEXT NOT NULL,"
                       " position INTEGER NOT NULL,"
                       " param_num TEXT NOT NULL,"
                       " parameter TEXT NOT NULL,"
                       " page INTEGER NOT NULL,"
                       " control_no INTEGER NOT NULL,"
                       " PRIMARY KEY (file_path, position))"),
        QStringLiteral("PRAGMA user_version = %1").arg(SavedDataStore::SchemaVersion),
        QStringLiteral("COMMIT"),
    };
    for (const QString &statement : statements) {
        const QString error = run(db, statement);
        if (!error.isEmpty()) {
            run(db, QStringLiteral("ROLLBACK"));
            return error;
        }
    }
    return {};
}

QString removeDraft(const QSqlDatabase &db, const QString &filePath)
{
    // Slots and head are both deleted by path; a path with no draft deletes nothing and is no
    // error.
    for (const auto *table : {"DELETE FROM draft_slots WHERE file_path = ?",
                              "DELETE FROM drafts WHERE file_path = ?"}) {
        QSqlQuery query(db);
        query.prepare(QLatin1String(table));
        query.addBindValue(filePath);
        const QString error = run(query);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString writeDraft(const QSqlDatabase &db, const MappingDraft &draft)
{
    // Replacing means deleting then inserting, so a draft with fewer slots than the kept one
    // leaves no stale slot rows.
    QString error = removeDraft(db, draft.filePath);
    if (!error.isEmpty())
        return error;
    QSqlQuery head(db);
    head.prepare(QStringLiteral("INSERT INTO drafts (file_path, mode, page_count, file_size, "
                                "file_modified_ms, edited_at_ms) VALUES (?, ?, ?, ?, ?, ?)"));
    head.addBindValue(draft.filePath);
    head.addBindValue(modeNumber(draft.mapping.mode));
    head.addBindValue(draft.mapping.pageCount);
    head.addBindValue(draft.fileSize);
    head.addBindValue(timeValue(draft.fileModified));
    head.addBindValue(timeValue(draft.editedAt));
    error = run(head);
    if (!error.isEmpty())
        return error;

    QSqlQuery slot(db);
    slot.prepare(QStringLiteral("INSERT INTO draft_slots (file_path, position, param_num, "
                                "parameter, page, control_no) VALUES (?, ?, ?, ?, ?, ?)"));
    const QVector<ParameterEntry> &entries = draft.mapping.slotList;
    // One prepared statement is rebound for each slot. The position column keeps the order, which
    // draft() reads back with ORDER BY position.
    for (int position = 0; position < entries.size(); ++position) {
        const ParameterEntry &entry = entries[position];
        slot.bindValue(0, draft.filePath);
        slot.bindValue(1, position);
        slot.bindValue(2, entry.paramNum);
        slot.bindValue(3, entry.parameter);
        slot.bindValue(4, entry.vexlanPage);
        slot.bindValue(5, entry.vexlanControlNo);
        error = run(slot);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// A draft the editor could not lay out (a partial page, an unknown mode) is
// no draft at all.
bool isWhole(const Mapping &mapping, int modeValue)
{
    return (modeValue == modeNumber(PluginMode::Instrument) ||
            modeValue == modeNumber(PluginMode::InsertEffect)) &&
           mapping.pageCount >= 1 &&
           mapping.slotList.size() == ControllerLayout::slotCount(mapping.mode, mapping.pageCount);
}
} // namespace

SavedDataStore::SavedDataStore(QString dataFolder) : m_dataFolder(std::move(dataFolder))
{
    // The counter gives each store its own connection name, ending in .0, .1 and so on, so two
    // stores never share or remove each other's connection.
    static QAtomicInt instances;
    m_connection =
        QStringLiteral("CorvessaMapper.savedData.%1").arg(instances.fetchAndAddRelaxed(1));
}

SavedDataStore::~SavedDataStore()
{
    closeConnection();
}

QString SavedDataStore::standardDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SavedDataStore::filePath() const
{
    return QDir(m_dataFolder).filePath(QLatin1String(FileName));
}

QSqlDatabase SavedDataStore::database() const
{
    // With false, the named connection is handed back without being opened.
    return QSqlDatabase::database(m_connection, false);
}

void SavedDataStore::closeConnection()
{
    // Cleared first so that a store closed here is opened again on the next request.
    m_open = false;
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

StoreFailure SavedDataStore::openingFailure(const QString &reason, const QString &underlying) const
{
    return {QStringLiteral("Failed to initialize the application's saved data"), reason,
            underlying};
}

StoreFailure SavedDataStore::savingFailure(const QString &underlying) const
{
    return {QStringLiteral("Failed to save the application's saved data"),
            QStringLiteral("The unsaved edits kept in case the editor stops unexpectedly could "
                           "not be written to %1.")
                .arg(filePath()),
            underlying};
}

StoreFailure SavedDataStore::open()
{
    // Once the store is open, later calls return no failure at once.
    if (m_open)
        return {};
    const QString anyFailure =
        QStringLiteral("There was an error creating or loading the application's saved data.");
    if (m_dataFolder.isEmpty())
        return openingFailure(anyFailure, QStringLiteral("There is no data folder for this user."));

    // A folder reached through a link counts as a folder.
    namespace fs = std::filesystem;
    const fs::path folder(QFile::encodeName(m_dataFolder).toStdString());
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A status error other than not-found, such as a folder that cannot be looked at, lands in the
    // last branch.
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            return openingFailure(
                QStringLiteral("Expected a folder to store application data, found a file (%1).")
                    .arg(m_dataFolder),
                {});
    } else if (status.type() == fs::file_type::not_found) {
        fs::create_directories(folder, error);
        if (error)
            return openingFailure(anyFailure,
                                  QStringLiteral("Cannot create the folder %1: %2")
                                      .arg(m_dataFolder, QString::fromLocal8Bit(error.message())));
    } else {
        return openingFailure(anyFailure,
                              QStringLiteral("Cannot look at the folder %1: %2")
                                  .arg(m_dataFolder, QString::fromLocal8Bit(error.message())));
    }

    QString underlying;
    {
        // A failed open or schema check closes and removes this connection again, so the next call
        // starts over from here.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(filePath());
        // Another copy of the editor may hold the file for a moment; never
        // hold the window long for it: a write that finds it busy is retried.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        if (!db.open())
            underlying = sqlError(db.lastError());
        else
            underlying = prepareSchema(db);
    }
    if (!underlying.isEmpty()) {
        closeConnection();
        return openingFailure(anyFailure, QStringLiteral("%1: %2").arg(filePath(), underlying));
    }
    m_open = true;
    return {};
}

void SavedDataStore::stageDraft(const MappingDraft &draft)
{
    // A later change for the same path replaces the earlier one, so staging a draft and then a
    // removal leaves only the removal.
    m_pending.insert(draft.filePath, draft);
}

void SavedDataStore::stageRemoval(const QString &filePath)
{
    m_pending.insert(filePath, std::nullopt);
}

StoreFailure SavedDataStore::save()
{
    // With nothing waiting there is no open and no transaction at all.
    if (m_pending.isEmpty())
        return {};
    if (StoreFailure failure = open(); failure.failed())
        return failure;
    QSqlDatabase db = database();
    if (!db.transaction())
        return savingFailure(sqlError(db.lastError()));
    // Changes run in path order. The first one that fails rolls back all of them, and m_pending is
    // kept so the next save writes them again.
    for (auto change = m_pending.cbegin(); change != m_pending.cend(); ++change) {
        const QString error =
            change.value() ? writeDraft(db, *change.value()) : removeDraft(db, change.key());
        if (!error.isEmpty()) {
            db.rollback();
            return savingFailure(error);
        }
    }
    if (!db.commit()) {
        const QString error = sqlError(db.lastError());
        db.rollback();
        return savingFailure(error);
    }
    // The waiting list is emptied only after the commit.
    m_pending.clear();
    return {};
}

std::optional<MappingDraft> SavedDataStore::draft(const QString &filePath, StoreFailure &failure)
{
    failure = open();
    if (failure.failed())
        return std::nullopt;
    // A waiting change wins over the file: a staged removal returns no draft and no failure, as if
    // the draft were already gone.
    if (const auto waiting = m_pending.constFind(filePath); waiting != m_pending.cend())
        return waiting.value();

    const QSqlDatabase db = database();
    const auto readingFailure = [this](const QSqlError &error) {
        return StoreFailure{
            QStringLiteral("Failed to read the application's saved data"),
            QStringLiteral("The unsaved edits kept in %1 could not be read.").arg(this->filePath()),
            sqlError(error)};
    };
    QSqlQuery head(db);
    head.prepare(QStringLiteral("SELECT mode, page_count, file_size, file_modified_ms, "
                                "edited_at_ms FROM drafts WHERE file_path = ?"));
    head.addBindValue(filePath);
    if (!head.exec()) {
        failure = readingFailure(head.lastError());
        return std::nullopt;
    }
    // No row for the path means no draft, and failure stays empty from open().
    if (!head.next())
        return std::nullopt;
    MappingDraft draft;
    draft.filePath = filePath;
    const int modeValue = head.value(0).toInt();
    draft.mapping.mode = static_cast<PluginMode>(modeValue);
    draft.mapping.pageCount = head.value(1).toInt();
    draft.fileSize = head.value(2).toLongLong();
    draft.fileModified = timeFrom(head.value(3));
    draft.editedAt = timeFrom(head.value(4));
    // The head query is finished before the slot query runs on the same connection.
    head.finish();

    QSqlQuery rows(db);
    // The rows are read once, front to back.
    rows.setForwardOnly(true);
    rows.prepare(QStringLiteral("SELECT param_num, parameter, page, control_no FROM draft_slots "
                                "WHERE file_path = ? ORDER BY position"));
    rows.addBindValue(filePath);
    if (!rows.exec()) {
        failure = readingFailure(rows.lastError());
        return std::nullopt;
    }
    while (rows.next()) {
        ParameterEntry entry;
        entry.paramNum = rows.value(0).toString();
        entry.parameter = rows.value(1).toString();
        entry.vexlanPage = rows.value(2).toInt();
        entry.vexlanControlNo = rows.value(3).toInt();
        draft.mapping.slotList.append(entry);
    }
    // A draft that is not whole is dropped quietly, with no failure.
    if (!isWhole(draft.mapping, modeValue))
        return std::nullopt;
    return draft;
}
