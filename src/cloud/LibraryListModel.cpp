/*
 * A flat table over the entries vector: no child rows, three text columns for display only, and
 * each row number maps straight to a vector position. setEntries swaps the whole list inside a
 * model reset, so views re-read everything.
 */
#include "cloud/LibraryListModel.h"

int LibraryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int LibraryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LibraryListModel::data(const QModelIndex &index, int role) const
{
    const LibraryEntry *entry = entryAt(index.row());
    // Out-of-range rows and every role but display give an empty variant.
    if (!entry || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case FileColumn:
        return entry->fileLocation;
    case PatchColumn:
        return entry->patchID;
    case CommentsColumn:
        return entry->userComments;
    default:
        return {};
    }
}

QVariant LibraryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case FileColumn:
        return tr("File");
    case PatchColumn:
        return tr("No.");
    case CommentsColumn:
        return tr("Comments");
    default:
        return {};
    }
}

void LibraryListModel::setEntries(QVector<LibraryEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const LibraryEntry *LibraryListModel::entryAt(int row) const
{
    // The pointer is into the vector and is valid only until the next setEntries.
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}
