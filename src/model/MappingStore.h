#pragma once

#include "model/AtomicWriter.h"
#include "model/Mapping.h"
#include "model/ParameterEntry.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Saving a layout into a plug-in's parameter-order file with its backups, and
// recalling a backup. Every step that fails stops the operation and says
// what failed and where; nothing already on disk is lost.
class MappingStore
{
public:
    struct Result
    {
        QString error; // empty on success
        QString path;  // the file the error concerns
        bool ok() const { return error.isEmpty(); }
    };

    // The two backups kept beside a plug-in's file.
    enum class Backup { Original, Previous };
    static QString suffix(Backup backup);
    static QString backupPath(const QString &live, Backup backup);
    static QStringList entriesFor(const QVector<ParameterEntry> &slotList);

    // Writes every slot and the mode into `live`, after copying the file as
    // it stands to "<live>.original" (first save only) and "<live>.prev".
    static Result save(const QString &live, const Mapping &mapping,
                       const AtomicWriter &writer = AtomicWriter::standard());

    // Removes what saves, recalls and exports killed mid-way left beside
    // `live`: their temporary files, never the files themselves. A save that
    // got through does this last.
    static void removeLeftovers(const QString &live);

    static bool backupExists(const QString &live, Backup backup);
    // Copies the backup over `live`.
    static Result recall(const QString &live, Backup backup,
                         const AtomicWriter &writer = AtomicWriter::standard());
};
