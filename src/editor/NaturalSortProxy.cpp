/*
 * Sorts and filters table rows for display. String cells compare in natural order: each name is
 * split into runs of digits and runs of non-digits, and the runs are compared pair by pair. Cells
 * of other types fall back to the base proxy. The filter can be limited to chosen columns. compare
 * is static and needs no model.
 */
#include "editor/NaturalSortProxy.h"

#include <QRegularExpression>

namespace {

// Only ASCII 0 to 9 count as digits; any other digit character sorts as text.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run of digits (or of anything else) that starts at `from`.
QStringView runAt(QStringView text, qsizetype from)
{
    // `from` must be a valid index. In "Synth 10", from 6 gives "10", and from 0 gives "Synth ".
    const bool digits = isDigit(text[from]);
    qsizetype end = from;
    while (end < text.size() && isDigit(text[end]) == digits)
        ++end;
    return text.mid(from, end - from);
}

// Two runs of digits by their value, however many leading zeros they carry.
int compareNumbers(QStringView a, QStringView b)
{
    // Leading zeros go, but one digit is kept, so "000" becomes "0". A longer number is then the
    // larger one: "010" against "9" compares "10" with "9" and returns 1.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b); // same length: digit by digit
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

NaturalSortProxy::NaturalSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Applies to the base class's comparisons, which handle non-string cells.
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

int NaturalSortProxy::compare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // Runs are compared pairwise; a digit run against a text run compares as text. For "Synth 2"
    // against "Synth 10", "Synth " ties, then 2 against 10 gives -1.
    while (i < a.size() && j < b.size()) {
        const QStringView left = runAt(a, i);
        const QStringView right = runAt(b, j);
        const bool numbers = isDigit(left.front()) && isDigit(right.front());
        const int order =
            numbers ? compareNumbers(left, right) : left.compare(right, Qt::CaseInsensitive);
        if (order != 0)
            return sign(order);
        i += left.size();
        j += right.size();
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1; // the shorter name reads first
    // Names that read alike ("Synth 2", "synth 02") still get one order.
    return sign(a.compare(b));
}

bool NaturalSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // The natural order needs two strings; any other pair, an invalid QVariant included, goes to
    // the base class.
    if (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)
        return QSortFilterProxyModel::lessThan(left, right);
    return compare(a.toString(), b.toString()) < 0;
}

void NaturalSortProxy::setFilterColumns(const QList<int> &columns)
{
    m_filterColumns = columns;
    invalidateFilter();
}

bool NaturalSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // With no columns set, the base class's own filter column rules decide.
    if (m_filterColumns.isEmpty())
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    const QRegularExpression &filter = filterRegularExpression();
    // An empty pattern accepts every row, so a cleared search shows the whole table.
    if (filter.pattern().isEmpty())
        return true;
    // A row passes as soon as any listed column matches.
    for (int column : m_filterColumns) {
        const QModelIndex index = sourceModel()->index(sourceRow, column, sourceParent);
        if (filter.match(index.data(filterRole()).toString()).hasMatch())
            return true;
    }
    return false;
}
