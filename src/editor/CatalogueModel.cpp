/*
 * Serves a flat list of plug-in entries to Qt views as a three-column table, one row per entry.
 * setEntries swaps the whole list under a model reset, and data goes through entryAt, so any row
 * outside the list gives an empty value rather than a read past the end.
 */
#include "editor/CatalogueModel.h"

#include "editor/PlainText.h"

int CatalogueModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no children: any valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int CatalogueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CatalogueModel::data(const QModelIndex &index, int role) const
{
    const PluginEntry *entry = entryAt(index.row());
    if (!entry)
        return {};
    // The tooltip is the entry's file location for every column, passed through plainToolTip;
    // roles other than this and display give an empty variant.
    if (role == Qt::ToolTipRole)
        return plainToolTip(entry->fileLocation);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case PluginColumn:
        return entry->plugin;
    case TypeColumn:
        return entry->type;
    case StateColumn:
        return entry->state;
    default:
        return {};
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case PluginColumn:
        return tr("Plug-in");
    case TypeColumn:
        return tr("Type");
    case StateColumn:
        return tr("State");
    default:
        return {};
    }
}

void CatalogueModel::setEntries(QVector<PluginEntry> entries)
{
    // Views drop every index and selection into the old list between these two calls, so none
    // points at a freed entry after the swap.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const PluginEntry *CatalogueModel::entryAt(int row) const
{
    // Negative rows, such as the -1 of an invalid index, and rows past the end give null.
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}
