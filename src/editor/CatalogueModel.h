/*
 * Declares the plug-in catalogue as a read-only table model over a QVector of PluginEntry, whose
 * column enum both numbers the columns and, through its last value, counts them.
 */
#pragma once

#include "model/PluginEntry.h"

#include <QAbstractTableModel>
#include <QVector>

// The plug-in table: one row per parameter-order file, in scan order.
class CatalogueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // ColumnCount stays last so its value, 3, equals the number of real columns.
    enum Column { PluginColumn, TypeColumn, StateColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setEntries(QVector<PluginEntry> entries);
    // Goes through setEntries, so views see a model reset here too.
    void clear() { setEntries({}); }
    const QVector<PluginEntry> &entries() const { return m_entries; }
    const PluginEntry *entryAt(int row) const;

private:
    QVector<PluginEntry> m_entries;
};
