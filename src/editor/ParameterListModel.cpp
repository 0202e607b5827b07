/*
 * Keeps the assignable parameters as a flat two-column table of number and name, and wraps them in
 * a proxy that sorts, filters and turns dragged rows into panel drag data. The source table is
 * replaced as a whole through setEntries. The proxy sorts through SortRole so numbers compare as
 * numbers. When rows are dragged, it maps the chosen proxy rows back to source rows and hands
 * those entries, in display order, to PanelDrops::parametersMime.
 */
#include "editor/ParameterListModel.h"

#include "editor/PanelDrops.h"
#include "editor/PlainText.h"

#include <QMimeData>

#include <algorithm>

int ParameterListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ParameterListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParameterListModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps an index that outlived a reset from reading past the entries.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ParameterEntry &entry = m_entries[index.row()];
    const bool number = index.column() == NumberColumn;
    switch (role) {
    case Qt::DisplayRole:
        return number ? entry.paramNum : entry.parameter;
    case Qt::ToolTipRole:
        return plainToolTip(number ? entry.paramNum : entry.parameter);
    case SortRole:
        if (number) {
            bool ok = false;
            // A number that parses sorts as an integer, so "10" comes after "9"; one that does not
            // parse sorts by its text.
            const qlonglong value = entry.paramNum.toLongLong(&ok);
            return ok ? QVariant(value) : QVariant(entry.paramNum);
        }
        return entry.parameter;
    default:
        return {};
    }
}

QVariant ParameterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NumberColumn ? tr("No.") : tr("Parameter");
}

void ParameterListModel::setEntries(QVector<ParameterEntry> entries)
{
    // The swap sits between begin and end of the reset so that views and the proxy drop every
    // index before the entries change.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

ParameterFilterModel::ParameterFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(ParameterListModel::SortRole);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Key column -1 makes the filter match on either column, number or name.
    setFilterKeyColumn(-1);
}

Qt::ItemFlags ParameterFilterModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    // Only real cells can be dragged; the root keeps the base flags.
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList ParameterFilterModel::mimeTypes() const
{
    return {PanelDrops::parametersType()};
}

QMimeData *ParameterFilterModel::mimeData(const QModelIndexList &indexes) const
{
    // The view hands over the cells in the order they were selected; a drop
    // takes the rows in the order the table shows them.
    QVector<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.model() == this)
            rows.append(index.row());
    // Both cells of a row arrive as separate indexes, so rows are sorted and made unique: cells of
    // proxy rows 3, 3, 1, 1 give rows 1 and 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Without a ParameterListModel behind the proxy, or with no rows, null is returned and no drag
    // starts.
    const auto *source = qobject_cast<const ParameterListModel *>(sourceModel());
    if (!source || rows.isEmpty())
        return nullptr;
    QVector<ParameterEntry> entries;
    for (int row : rows) {
        // Column 0 is enough here, because entries are indexed by row alone.
        const int sourceRow = mapToSource(index(row, 0)).row();
        if (sourceRow >= 0 && sourceRow < source->entries().size())
            entries.append(source->entries().at(sourceRow));
    }
    // Qt's drag takes the data over.
    return PanelDrops::parametersMime(entries).release();
}
