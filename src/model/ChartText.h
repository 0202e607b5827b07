#pragma once

#include "model/Mapping.h"

#include <QString>

// The HTML chart of a whole mapping: one table, a row per panel section and
// page, a cell per slot.
namespace ChartText {
QString head(const QString &plugin, const QString &fileLocation);
// Appends one row for the 1-based slot positions first..last.
void appendRow(QString &html, const QVector<ParameterEntry> &slotList, qint64 first, qint64 last,
               const QString &sectionTitle);
// The rows of every page of the mapping, whatever page is on show.
void appendRows(QString &html, const Mapping &mapping);
QString tail();
QString build(const Mapping &mapping, const QString &plugin, const QString &fileLocation);
QString escaped(const QString &text);
// The chart as 7-bit ASCII: anything beyond becomes a numeric reference.
QByteArray toAscii(const QString &html);
} // namespace ChartText
