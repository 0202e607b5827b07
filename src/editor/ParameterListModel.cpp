#include "editor/ParameterListModel.h"

#include "editor/PlainText.h"

int ParameterListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ParameterListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParameterListModel::data(const QModelIndex &index, int role) const
{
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
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

ParameterFilterModel::ParameterFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(ParameterListModel::SortRole);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setFilterKeyColumn(-1);
}
