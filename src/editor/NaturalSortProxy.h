#pragma once

#include <QSortFilterProxyModel>
#include <QStringView>

// Orders text the way people read it: numbers inside names by their value
// ("Synth 2" before "Synth 10") and letters without regard to case. The
// model underneath keeps its own order; rows that compare equal keep it too.
class NaturalSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit NaturalSortProxy(QObject *parent = nullptr);

    // Negative, zero or positive as `a` reads before, as, or after `b`.
    static int compare(QStringView a, QStringView b);

    // The filter looks at these columns only (all of them when none are given).
    void setFilterColumns(const QList<int> &columns);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QList<int> m_filterColumns;
};
