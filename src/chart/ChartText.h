#pragma once

#include "mapping/MappingState.h"

#include <QString>

// The HTML chart of a whole mapping: one table, a row per panel section and
// page, a cell per slot.
namespace ChartText {
QString head(const QString &plugin, const QString &fileLocation);
// Appends one row for the 1-based slot positions first..last.
void writebHTMLData(QString &html, const QVector<ParameterEntry> &slots, qint64 first, qint64 last,
               const QString &sectionTitle);
void appendRows(QString &html, const MappingState &state);
QString tail();
QString build(const MappingState &state, const QString &plugin, const QString &fileLocation);
QString escaped(const QString &text);
// The chart as 7-bit ASCII: anything beyond becomes a numeric reference.
QByteArray toAscii(const QString &html);
} // namespace ChartText
