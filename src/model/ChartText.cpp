/*
 * Writes the mapping chart as one HTML document. head opens the page with the plug-in name, the
 * file location, a style sheet and a header row of a section column plus P1 to P9. appendRows adds
 * one row per layout section, and tail closes the table and the page. build joins the three in
 * that order, and toAscii then turns the result into pure ASCII.
 */
#include "model/ChartText.h"

#include "model/ControllerLayout.h"

namespace ChartText {

namespace {
// Appends `text` with &, < and > as entity references.
void appendEscaped(QString &html, const QString &text)
{
    // Copies the runs between special characters with one append each: "a<b" gives "a", then
    // "&lt;", then "b".
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char *entity = c == u'&'   ? "&amp;"
                             : c == u'<' ? "&lt;"
                             : c == u'>' ? "&gt;"
                                         : nullptr;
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
    // The plug-in name and location are escaped before they are inserted; the title and style text
    // stay as written.
    html = html.arg(escaped(plugin), escaped(fileLocation));
    for (int p = 1; p <= 9; ++p)
        html += QStringLiteral("<th style='text-align:center;'>P%1</th>").arg(p);
    html += QStringLiteral("</tr>");
    return html;
}

void appendRow(QString &html, const QVector<ParameterEntry> &slotList, qint64 first, qint64 last,
               const QString &sectionTitle)
{
    html += QLatin1String("<tr><th>");
    html += sectionTitle;
    html += QLatin1String("</th>");
    // Positions are 1-based, so position 1 is slot 0. A position with no slot in the list shows
    // the empty-parameter text.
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

namespace {
QString sectionTitle(PluginMode mode, const ControllerLayout::Section &section)
{
    // Indexed by ControlKind, so the names must stay in the enum's order.
    static const char *const kinds[] = {"Encoders", "Buttons", "Faders", "Pan Knobs",
                                        "LED Buttons"};
    const QLatin1String kind(kinds[static_cast<int>(section.kind)]);
    // In instrument mode the pages after the home page count from 1, as the
    // panel's "Controls N of M" does.
    if (ControllerLayout::isInstrument(mode)) {
        // In instrument mode page 1 gives "Home Encoders" and page 3 gives "Page 2 Buttons"; in
        // insert/effect mode page 3 stays "Page 3 Encoders".
        if (section.page == 1)
            return QStringLiteral("Home ") + kind;
        return QStringLiteral("Page %1 %2").arg(section.page - 1).arg(kind);
    }
    return QStringLiteral("Page %1 %2").arg(section.page).arg(kind);
}
} // namespace

void appendRows(QString &html, const Mapping &mapping)
{
    // Sections carry 0-based slots; adding 1 gives appendRow the 1-based positions it expects.
    for (const ControllerLayout::Section &section :
         ControllerLayout::sections(mapping.mode, mapping.pageCount))
        appendRow(html, mapping.slotList, qint64(section.firstSlot) + 1,
                  qint64(section.lastSlot) + 1, sectionTitle(mapping.mode, section));
}

QString tail()
{
    return QStringLiteral("</table></body></html>");
}

QString build(const Mapping &mapping, const QString &plugin, const QString &fileLocation)
{
    QString html = head(plugin, fileLocation);
    // Only a capacity hint, 64 characters per slot plus 256; the text may grow beyond it.
    html.reserve(html.size() + 64 * mapping.slotList.size() + 256);
    appendRows(html, mapping);
    html += tail();
    return html;
}

QByteArray toAscii(const QString &html)
{
    QByteArray out;
    out.reserve(html.size());
    // Going by code point makes a surrogate pair a single reference: U+1F600 becomes "&#128512;",
    // and é becomes "&#233;".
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
