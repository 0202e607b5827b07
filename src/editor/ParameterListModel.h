#pragma once

#include "model/ParameterEntry.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVector>

// The parameters a user can assign: the blank entry, then one row per
// distinct parameter of the plug-in.
class ParameterListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NumberColumn, ParameterColumn, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setEntries(QVector<ParameterEntry> entries);
    void clear() { setEntries({}); }
    const QVector<ParameterEntry> &entries() const { return m_entries; }

private:
    QVector<ParameterEntry> m_entries;
};

// Sorts numbers as numbers and filters on number and name, case-insensitively.
// Its row order is the display order that assignments read. Its rows can be
// dragged onto the panel: a drag carries them in that order.
class ParameterFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ParameterFilterModel(QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
};
