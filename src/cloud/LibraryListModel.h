#pragma once

#include "model/LibraryEntry.h"

#include <QAbstractTableModel>
#include <QVector>

// The community library's mappings for one plug-in, as the last listing gave
// them, in the order the cloud sent them.
class LibraryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { PatchColumn, CommentsColumn, FileColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setEntries(QVector<LibraryEntry> entries);
    void clear() { setEntries({}); }
    const QVector<LibraryEntry> &entries() const { return m_entries; }
    const LibraryEntry *entryAt(int row) const;

private:
    QVector<LibraryEntry> m_entries;
};
