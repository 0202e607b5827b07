#pragma once

#include "mapping/AtomicWriter.h"
#include "mapping/ParameterEntry.h"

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

    static QString backupPath(const QString &live, const QString &suffix);
    static QStringList entriesFor(const QVector<ParameterEntry> &slotList);

    // Writes every slot and the mode into `live`, after copying the file as
    // it stands to "<live>.original" (first save only) and "<live>.prev".
    static Result save(const QString &live, const QVector<ParameterEntry> &slotList, int mode,
                       const AtomicWriter &writer = AtomicWriter::standard());

    static bool backupExists(const QString &live, const QString &suffix);
    // Copies "<live>.<suffix>" over `live`.
    static Result recall(const QString &live, const QString &suffix,
                         const AtomicWriter &writer = AtomicWriter::standard());
};
