/*
 * Builds the HTML chart of a mapping: a header with the plug-in's name and file location, one
 * table row per control section filled by 1-based slot position, and a closing tail. toAscii then
 * turns the result into ASCII bytes. Text taken from the mapping is escaped as entities, while
 * section titles are inserted as given.
 */
#include "chart/ChartText.h"

#include "mapping/PageGeometry.h"

namespace ChartText {

namespace {
// Appends `text` with &, < and > as entity references.
void appendEscaped(QString &html, const QString &text)
{
    // `plain` marks the start of the current unescaped run, and each run is copied in one append.
    // For "a<b": at i=1 it appends "a", then "&lt;", and plain becomes 2; the final append adds
    // "b".
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char *entity = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : c == u'>' ? "&gt;" : nullptr;
        if (!entity)
            continue;
        html.append(QStringView(text).mid(plain, i - plain));
        html.append(QLatin1String(entity));
        plain = i + 1;
    }
    html.append(QStringView(text).mid(plain));
}
} // namespace

QString escaped(const QString &text)
{
    QString out;
    appendEscaped(out, text);
    return out;
}

QString head(const QString &plugin, const QString &fileLocation)
{
    QString html = QStringLiteral(
        "<html><body><h1>Vexlan Corvessa Mapping for '%1'</h1><p>File Location: %2</p>"
        "<style>table {width:100%; border: solid 1px;text-align:left;background-color:grey;} "
        "table th{font-size:85%;background-color:lime;} "
        "table td{font-size:85%;text-align:center;height:50px;width:10%;background-color:white;} "
        "</style><table><tr><th>Section</th>");
    // Both arguments are replaced in a single pass, so a % sign in the name or path is not
    // substituted again.
    html = html.arg(escaped(plugin), escaped(fileLocation));
    // The header has a Section column plus nine P columns; shorter rows, such as the four button
    // cells, leave the rest blank.
    for (int p = 1; p <= 9; ++p)
        html += QStringLiteral("<th style='text-align:center;'>P%1</th>").arg(p);
    html += QStringLiteral("</tr>");
    return html;
}

// Writes one row for positions first to last inclusive; position p shows slot p-1. Positions
// outside the slot list get the empty-parameter text, and the section title is appended without
// escaping.
void writebHTMLData(QString &html, const QVector<ParameterEntry> &slotList, qint64 first, qint64 last,
               const QString &sectionTitle)
{
    html += QLatin1String("<tr><th>");
    html += sectionTitle;
    html += QLatin1String("</th>");
    for (qint64 position = first; position <= last; ++position) {
        const qint64 slot = position - 1;
        html += QLatin1String("<td>");
        if (slot >= 0 && slot < slotList.size())
            appendEscaped(html, slotList[slot].parameter);
        else
            html += QLatin1String(ParameterEntry::EmptyParameter);
        html += QLatin1String("</td>");
    }
    html += QLatin1String("</tr>");
}

void appendRows(QString &html, const MappingState &state)
{
    const auto &slotList = state.slotList;
    // Instrument layout: the home sections use positions 1 to 37, and each further page takes 12
    // more from 38. Page 1 has encoders at 38–45 and buttons at 46–49; page 2 has 50–57 and 58–61.
    // A pageCount of 0 or 1 adds no page rows.
    if (PageGeometry::isInstrument(state.pluginMode)) {
        writebHTMLData(html, slotList, 1, 8, QStringLiteral("Home Encoders"));
        writebHTMLData(html, slotList, 9, 12, QStringLiteral("Home Buttons"));
        writebHTMLData(html, slotList, 13, 21, QStringLiteral("Home Faders"));
        writebHTMLData(html, slotList, 22, 29, QStringLiteral("Home Pan Knobs"));
        writebHTMLData(html, slotList, 30, 37, QStringLiteral("Home LED Buttons"));
        for (qint64 j = 1; j <= qint64(state.pageCount) - 1; ++j) {
            writebHTMLData(html, slotList, 38 + 12 * (j - 1), 45 + 12 * (j - 1),
                      QStringLiteral("Page %1 Encoders").arg(j));
            writebHTMLData(html, slotList, 46 + 12 * (j - 1), 49 + 12 * (j - 1),
                      QStringLiteral("Page %1 Buttons").arg(j));
        }
    } else {
        // Insert layout: eight encoders per page, so page d covers 8d-7 to 8d; for example, page 2
        // covers positions 9 to 16.
        for (qint64 d = 1; d <= state.pageCount; ++d)
            writebHTMLData(html, slotList, 8 * d - 7, 8 * d, QStringLiteral("Page %1 Encoders").arg(d));
    }
}

QString tail()
{
    return QStringLiteral("</table></body></html>");
}

QString build(const MappingState &state, const QString &plugin, const QString &fileLocation)
{
    QString html = head(plugin, fileLocation);
    // Reserves a rough 64 characters per slot plus room for the tail, to avoid repeated
    // reallocation.
    html.reserve(html.size() + 64 * state.slotList.size() + 256);
    appendRows(html, state);
    html += tail();
    return html;
}

QByteArray toAscii(const QString &html)
{
    QByteArray out;
    out.reserve(html.size());
    // toUcs4 joins surrogate pairs, so every character above 0x7F becomes exactly one decimal
    // reference; for example, é (233) becomes &#233;.
    const QList<uint> codePoints = html.toUcs4();
    for (const uint cp : codePoints) {
        if (cp < 0x80)
            out.append(static_cast<char>(cp));
        else
            out.append("&#" + QByteArray::number(cp) + ';');
    }
    return out;
}

} // namespace ChartText
