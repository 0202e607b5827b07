#pragma once

#include "model/Mapping.h"

#include <QDateTime>
#include <QString>

// The unsaved edits of one parameter-order file, kept so that a crash or a
// killed process does not take them along: the mapping as edited, and the
// file as it was on disk when the edits were made on it.
struct MappingDraft
{
    QString filePath;
    Mapping mapping;
    qint64 fileSize = -1;
    QDateTime fileModified;
    QDateTime editedAt; // the latest edit kept

    // The file on disk is no longer the one the edits were made on.
    bool fileChangedSince(qint64 size, const QDateTime &modified) const
    {
        return size != fileSize || modified.toMSecsSinceEpoch() != fileModified.toMSecsSinceEpoch();
    }
    friend bool operator==(const MappingDraft &a, const MappingDraft &b)
    {
        return a.filePath == b.filePath && a.mapping == b.mapping && a.fileSize == b.fileSize &&
               a.fileModified.toMSecsSinceEpoch() == b.fileModified.toMSecsSinceEpoch() &&
               a.editedAt.toMSecsSinceEpoch() == b.editedAt.toMSecsSinceEpoch();
    }
    friend bool operator!=(const MappingDraft &a, const MappingDraft &b) { return !(a == b); }
};
