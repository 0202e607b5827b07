#pragma once

#include "store/MappingDraft.h"
#include "store/StoreFailure.h"

#include <QMap>
#include <QString>

#include <optional>

class QSqlDatabase;

// The application's own saved data: one SQLite file in the application's data
// folder, holding the drafts of unsaved mapping edits. It is opened the first
// time something asks for it and stays open for the life of the process; an
// open that failed leaves it closed, so the next request tries again (and
// reports again). Changes wait in memory until save(), which writes them all
// in one transaction.
class SavedDataStore
{
public:
    static constexpr char FileName[] = "CorvessaMapper.storedata";
    // What PRAGMA user_version holds in a store this program lays out.
    static constexpr int SchemaVersion = 1;

    explicit SavedDataStore(QString dataFolder);
    ~SavedDataStore();
    SavedDataStore(const SavedDataStore &) = delete;
    SavedDataStore &operator=(const SavedDataStore &) = delete;

    // The user's data folder for this application.
    static QString standardDataFolder();

    QString dataFolder() const { return m_dataFolder; }
    QString filePath() const;

    // Opens the store unless it is open; says why when it cannot be.
    StoreFailure open();
    bool isOpen() const { return m_open; }

    // Changes that wait for save(): the draft of a file, kept or replaced; a
    // file's draft dropped.
    void stageDraft(const MappingDraft &draft);
    void stageRemoval(const QString &filePath);
    bool hasPendingChanges() const { return !m_pending.isEmpty(); }

    // The Save command: writes every waiting change in one transaction,
    // opening the store first when needed. When it fails nothing of them is
    // written and they keep waiting.
    StoreFailure save();

    // The draft kept for a file, a waiting change included; opens the store
    // when needed and says in `failure` when it could not be read.
    std::optional<MappingDraft> draft(const QString &filePath, StoreFailure &failure);

private:
    QSqlDatabase database() const;
    void closeConnection();
    StoreFailure openingFailure(const QString &reason, const QString &underlying) const;
    StoreFailure savingFailure(const QString &underlying) const;

    QString m_dataFolder;
    QString m_connection;
    bool m_open = false;
    // File path -> the draft to keep, or none to drop it.
    QMap<QString, std::optional<MappingDraft>> m_pending;
};
