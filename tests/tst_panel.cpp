/*
 * Tests the controller-layout arithmetic and the two views built on it. ControllerLayout maps a
 * mode, page and control number to a slot and groups slots into per-page sections.
 * PanelContent::forPage turns a Mapping into one page's label texts, shown slots and page
 * captions. ChartText::build renders the whole mapping as a one-line HTML table. Helpers build a
 * Mapping whose slot i is named "S<i>", so any label or chart cell reveals its slot, and chartRows
 * parses the chart back into "Title|cell,..." strings that compare readably.
 */
#include "editor/EditorSession.h"
#include "model/ChartText.h"
#include "model/ControllerLayout.h"
#include "model/PanelContent.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {
// Short names for the data tables below.
constexpr PluginMode Instrument = PluginMode::Instrument;
constexpr PluginMode InsertEffect = PluginMode::InsertEffect;
constexpr int ControlCount = ControllerLayout::ControlCount;

QString slotName(int slot)
{
    // Matches the names layoutOf gives, so a label's text identifies the slot it came from.
    return QStringLiteral("S%1").arg(slot);
}

// A laid-out mapping of `pages` pages whose slot i holds the parameter "S<i>".
Mapping layoutOf(PluginMode mode, int pages)
{
    Mapping mapping;
    mapping.mode = mode;
    mapping.pageCount = pages;
    // An instrument layout has 12 paged slots per page plus 25 home-family slots, e.g. 3 pages
    // give 61; insert/effect has only 8 encoders per page.
    const int slotCount = mode == Instrument ? 12 * pages + 25 : 8 * pages;
    for (int i = 0; i < slotCount; ++i) {
        ParameterEntry slot;
        // paramNum is 1-based, while slot and control numbers count from 0.
        slot.paramNum = QString::number(i + 1);
        slot.parameter = slotName(i);
        slot.vexlanControlNo = i;
        mapping.slotList.append(slot);
    }
    return mapping;
}

QStringList texts(const std::array<QString, ControlCount> &labels)
{
    // The arrays become lists so that QCOMPARE can show which control differs.
    return QStringList(labels.begin(), labels.end());
}

QList<int> slotsOf(const std::array<int, ControlCount> &shown)
{
    return QList<int>(shown.begin(), shown.end());
}

// The slot each control shows, by control number: encoders and buttons from
// their first slots (-1: the family shows none), the home-page families
// slots 12-36 when `homeFamilies` is set.
QList<int> expectedSlots(int encoderFirst, int buttonFirst, bool homeFamilies)
{
    QList<int> shown;
    for (int c = 0; c < ControlCount; ++c) {
        // Controls 0-7 are encoders, 8-11 are buttons, and 12 onward are the home families, whose
        // control number equals their slot. For example, encoderFirst 37 and buttonFirst 45 give
        // 37..44 and then 45..48.
        if (c < 8)
            shown << encoderFirst + c;
        else if (c < 12)
            shown << (buttonFirst < 0 ? -1 : buttonFirst + c - 8);
        else
            shown << (homeFamilies ? c : -1);
    }
    return shown;
}

// What the labels show for those slots: "S<slot>", or "-" for none.
QStringList expectedLabels(const QList<int> &shown)
{
    QStringList labels;
    for (int slot : shown)
        labels << (slot < 0 ? QStringLiteral("-") : slotName(slot));
    return labels;
}

// "Title|cell,cell,..." for the slots first .. first+count-1 named "S<i>".
QString chartRow(const QString &title, int first, int count)
{
    QStringList cells;
    for (int i = first; i < first + count; ++i)
        cells << slotName(i);
    // For example, chartRow("Home Buttons", 8, 4) gives "Home Buttons|S8,S9,S10,S11".
    return title + QLatin1Char('|') + cells.join(QLatin1Char(','));
}

QString escapedText(QString text)
{
    // '&' must be replaced first; done later, it would also turn the '&' of "&lt;" and "&gt;" into
    // "&amp;".
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QString expectedHead(const QString &plugin, const QString &location)
{
    // The exact text the chart starts with: title, file location, style and a header row of a
    // Section column and P1 to P9, with the plug-in and location escaped.
    return QStringLiteral(
               "<html><body><h1>Vexlan Corvessa Mapping for '%1'</h1><p>File Location: "
               "%2</p><style>table {width:100%; border: solid 1px;text-align:left;"
               "background-color:grey;} table th{font-size:85%;background-color:lime;} "
               "table td{font-size:85%;text-align:center;height:50px;width:10%;"
               "background-color:white;} </style><table><tr><th>Section</th>"
               "<th style='text-align:center;'>P1</th><th style='text-align:center;'>P2</th>"
               "<th style='text-align:center;'>P3</th><th style='text-align:center;'>P4</th>"
               "<th style='text-align:center;'>P5</th><th style='text-align:center;'>P6</th>"
               "<th style='text-align:center;'>P7</th><th style='text-align:center;'>P8</th>"
               "<th style='text-align:center;'>P9</th></tr>")
        .arg(escapedText(plugin), escapedText(location));
}

const QString ChartTail = QStringLiteral("</table></body></html>");

// The rows of a chart as "Title|cell,cell,..."; the text between the head and
// the tail must be rows and nothing else, or the result says where it stops.
QStringList chartRows(const QString &html, const QString &head)
{
    // A head or tail that differs returns a single marker row, so the comparison fails and shows
    // which end is wrong.
    if (!html.startsWith(head))
        return {QStringLiteral("<head differs>")};
    if (!html.endsWith(ChartTail))
        return {QStringLiteral("<tail differs>")};
    // Everything between head and tail; a mapping with no rows leaves this empty and yields an
    // empty list.
    const QString body = html.mid(head.size(), html.size() - head.size() - ChartTail.size());
    static const QRegularExpression row(
        QStringLiteral("\\G<tr><th>([^<]*)</th>((?:<td>[^<]*</td>)*)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td>([^<]*)</td>"));
    QStringList rows;
    qsizetype at = 0;
    while (at < body.size()) {
        const QRegularExpressionMatch m = row.match(body, at);
        if (!m.hasMatch())
            return rows << QStringLiteral("<not a row: %1>").arg(body.mid(at, 60));
        QStringList cells;
        auto it = cell.globalMatch(m.captured(2));
        while (it.hasNext())
            cells << it.next().captured(1);
        rows << m.captured(1) + QLatin1Char('|') + cells.join(QLatin1Char(','));
        at = m.capturedEnd();
    }
    return rows;
}

const QString SamplePlugin = QStringLiteral("Synth");
const QString SampleLocation =
    QStringLiteral("/home/me/Plug-In Settings/Synth/CSParameterOrder.plist");
} // namespace

class TestPanel : public QObject
{
    Q_OBJECT
private slots:
    void controlSlots_data();
    void controlSlots();
    void sectionsCoverEverySlotOnce_data();
    void sectionsCoverEverySlotOnce();

    void pageTexts_data();
    void pageTexts();
    void slotsShownOnPage_data();
    void slotsShownOnPage();
    void emptySlotShowsDash_data();
    void emptySlotShowsDash();
    void pageOutsideLayoutReadsDash_data();
    void pageOutsideLayoutReadsDash();
    void labelIndexIsControlNumber();

    void chartRowsCoverEveryPage_data();
    void chartRowsCoverEveryPage();
    void chartHeadIsExactAndEscaped();
    void chartFollowsMappingNotPageShown();
};

void TestPanel::controlSlots_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("slot"); // -1: the mode puts nothing on the control

    // Instrument: the home-page families keep their slot whatever page is on show.
    for (int page : {1, 2, 7})
        QTest::addRow("instrument fader 3 on page %d", page) << Instrument << page << 14 << 14;
    // LED button 8 is control 36 and keeps home slot 36 on page 3.
    QTest::newRow("instrument LED button 8 on page 3") << Instrument << 3 << 36 << 36;
    QTest::newRow("instrument encoder 1 on home page") << Instrument << 1 << 0 << 0;
    // Page 2's encoders start after the 37 home-page slots; page 3 adds 12 more, so 37 + 12 = 49.
    QTest::newRow("instrument encoder 1 on page 2") << Instrument << 2 << 0 << 37;
    QTest::newRow("instrument encoder 1 on page 3") << Instrument << 3 << 0 << 49;
    QTest::newRow("instrument button 4 on home page") << Instrument << 1 << 11 << 11;
    // Button 4 is control 11: page 3 starts at 49, the 8 encoders bring it to 57, and 3 more gives
    // 60.
    QTest::newRow("instrument button 4 on page 3") << Instrument << 3 << 11 << 60;
    // Control 37 is one past LED button 8, the highest control number used here.
    QTest::newRow("instrument past the last control") << Instrument << 1 << 37 << -1;

    // Insert/effect: eight encoders per page and nothing else.
    QTest::newRow("insert/effect encoder 3 on page 1") << InsertEffect << 1 << 2 << 2;
    // Eight slots per page: encoder 3 on page 2 is 8 + 2 = 10, and encoder 8 on page 4 is 24 + 7 =
    // 31.
    QTest::newRow("insert/effect encoder 3 on page 2") << InsertEffect << 2 << 2 << 10;
    QTest::newRow("insert/effect encoder 8 on page 4") << InsertEffect << 4 << 7 << 31;
    QTest::newRow("insert/effect button 1") << InsertEffect << 2 << 8 << -1;
    QTest::newRow("insert/effect fader 1 on page 1") << InsertEffect << 1 << 12 << -1;
    QTest::newRow("insert/effect fader 3 on page 2") << InsertEffect << 2 << 14 << -1;
    QTest::newRow("insert/effect LED button 8") << InsertEffect << 1 << 36 << -1;
    QTest::newRow("insert/effect before the first control") << InsertEffect << 1 << -1 << -1;
}

void TestPanel::controlSlots()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, page);
    QFETCH(int, control);
    QFETCH(int, slot);

    QCOMPARE(ControllerLayout::slotOfControl(mode, page, control), slot);
    // Controls without a slot stop after the layout check; slotsShownOnPage covers how the panel
    // shows them.
    if (slot < 0)
        return;
    // The panel shows that slot under the control when the page is on show.
    const PanelContent panel = PanelContent::forPage(layoutOf(mode, 7), page);
    QCOMPARE(panel.slot[control], slot);
    QCOMPARE(panel.labelText[control], slotName(slot));
}

void TestPanel::sectionsCoverEverySlotOnce_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("slotCount");

    QTest::newRow("instrument 1 page") << Instrument << 1 << 37;
    QTest::newRow("instrument 3 pages") << Instrument << 3 << 61;
    // 12 * 26 + 25 = 337 slots; insert/effect with 40 pages has 8 * 40 = 320.
    QTest::newRow("instrument 26 pages") << Instrument << 26 << 337;
    QTest::newRow("insert/effect 1 page") << InsertEffect << 1 << 8;
    QTest::newRow("insert/effect 2 pages") << InsertEffect << 2 << 16;
    QTest::newRow("insert/effect 40 pages") << InsertEffect << 40 << 320;
    // With no pages the layout has no slots, so any section listed would land outside it.
    QTest::newRow("instrument no pages") << Instrument << 0 << 0;
    QTest::newRow("insert/effect no pages") << InsertEffect << 0 << 0;
}

void TestPanel::sectionsCoverEverySlotOnce()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, pages);
    QFETCH(int, slotCount);

    QCOMPARE(ControllerLayout::slotCount(mode, pages), slotCount);
    // How often each slot is covered; every slot once, nothing outside the layout.
    QList<int> covered(slotCount, 0);
    QStringList outside;
    int lastPage = 1;
    for (const ControllerLayout::Section &section : ControllerLayout::sections(mode, pages)) {
        // An empty or reversed section fails, naming its page and slot range.
        QVERIFY2(section.firstSlot <= section.lastSlot,
                 qPrintable(QStringLiteral("page %1 slots %2-%3")
                                .arg(section.page)
                                .arg(section.firstSlot)
                                .arg(section.lastSlot)));
        // Sections must come page by page, in non-decreasing order.
        QVERIFY(section.page >= lastPage); // page by page
        lastPage = section.page;
        for (int s = section.firstSlot; s <= section.lastSlot; ++s) {
            if (s < 0 || s >= slotCount)
                outside << QString::number(s);
            else
                covered[s] += 1;
            // A section lies on the page it is listed for.
            QCOMPARE(ControllerLayout::pageOfSlot(mode, s), section.page);
        }
    }
    QCOMPARE(outside, QStringList());
    // Every slot must be covered exactly once, with no gaps and no overlaps.
    QCOMPARE(covered, QList<int>(slotCount, 1));
}

void TestPanel::pageTexts_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<bool>("warning");

    // Instrument page 1 is the home page; later pages count controls pages from 1, e.g. page 3 of
    // 3 reads "Controls 2 of 2". The total says "Page" for one and "Pages" otherwise.
    QTest::newRow("instrument 1 of 1") << Instrument << 1 << 1 << "Home Page"
                                       << "1 Page" << false;
    QTest::newRow("instrument 2 of 3") << Instrument << 3 << 2 << "Controls 1 of 2"
                                       << "3 Pages" << false;
    QTest::newRow("instrument 3 of 3") << Instrument << 3 << 3 << "Controls 2 of 2"
                                       << "3 Pages" << false;
    QTest::newRow("instrument 1 of 2") << Instrument << 2 << 1 << "Home Page"
                                       << "2 Pages" << false;
    QTest::newRow("instrument 25 pages") << Instrument << 25 << 25 << "Controls 24 of 24"
                                         << "25 Pages" << false;
    // The warning appears from 26 instrument pages on, but not at 25; insert/effect shows none
    // even at 40 pages.
    QTest::newRow("instrument 26 pages, home") << Instrument << 26 << 1 << "Home Page"
                                               << "26 Pages" << true;
    QTest::newRow("instrument 26 pages, last") << Instrument << 26 << 26 << "Controls 25 of 25"
                                               << "26 Pages" << true;
    QTest::newRow("insert/effect 1 of 1") << InsertEffect << 1 << 1 << "Page 1 of 1"
                                          << "1 Page" << false;
    QTest::newRow("insert/effect 3 of 3") << InsertEffect << 3 << 3 << "Page 3 of 3"
                                          << "3 Pages" << false;
    QTest::newRow("insert/effect 26 pages") << InsertEffect << 26 << 2 << "Page 2 of 26"
                                            << "26 Pages" << false;
    QTest::newRow("insert/effect 40 pages") << InsertEffect << 40 << 40 << "Page 40 of 40"
                                            << "40 Pages" << false;
}

void TestPanel::pageTexts()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(QString, pageText);
    QFETCH(QString, totalText);
    QFETCH(bool, warning);

    const PanelContent panel = PanelContent::forPage(layoutOf(mode, pages), page);
    QCOMPARE(panel.pageText, pageText);
    QCOMPARE(panel.totalPagesText, totalText);
    QCOMPARE(panel.pageLimitWarning, warning);
}

void TestPanel::slotsShownOnPage_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("encoderFirst");
    QTest::addColumn<int>("buttonFirst"); // -1: the buttons show no slot and read "-"

    // Instrument page 1 shows encoders from slot 0 and buttons from slot 8. Page p > 1 starts at
    // 37 + 12*(p-2), so page 26 gives 37 + 288 = 325 and its buttons 325 + 8 = 333.
    QTest::newRow("instrument 1 of 1") << Instrument << 1 << 1 << 0 << 8;
    QTest::newRow("instrument 1 of 3") << Instrument << 3 << 1 << 0 << 8;
    QTest::newRow("instrument 2 of 3") << Instrument << 3 << 2 << 37 << 45;
    QTest::newRow("instrument 3 of 3") << Instrument << 3 << 3 << 49 << 57;
    QTest::newRow("instrument 26 of 26") << Instrument << 26 << 26 << 325 << 333;
    // Insert/effect shows only encoders, so its buttons read "-".
    QTest::newRow("insert/effect 1 of 3") << InsertEffect << 3 << 1 << 0 << -1;
    QTest::newRow("insert/effect 2 of 3") << InsertEffect << 3 << 2 << 8 << -1;
    QTest::newRow("insert/effect 3 of 3") << InsertEffect << 3 << 3 << 16 << -1;
}

void TestPanel::slotsShownOnPage()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(int, encoderFirst);
    QFETCH(int, buttonFirst);

    const PanelContent panel = PanelContent::forPage(layoutOf(mode, pages), page);
    const QList<int> expected = expectedSlots(encoderFirst, buttonFirst, mode == Instrument);
    // Also checks the home-family controls in instrument mode and the -1 of every unused control
    // in insert/effect mode.
    QCOMPARE(slotsOf(panel.slot), expected);
    QCOMPARE(texts(panel.labelText), expectedLabels(expected));
}

void TestPanel::emptySlotShowsDash_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("emptySlot");
    QTest::addColumn<int>("control");

    QTest::newRow("instrument home encoder 4") << Instrument << 2 << 1 << 3 << 3;
    // Page 2's first button slot is 45, so button 2 (control 9) shows slot 46.
    QTest::newRow("instrument page 2 button 2") << Instrument << 2 << 2 << 46 << 9;
    // Slot 36 is a home-family slot, still shown on page 2 at control 36.
    QTest::newRow("instrument page 2 LED 8") << Instrument << 2 << 2 << 36 << 36;
    // Insert/effect page 2 runs from slot 8 to 15, so encoder 8 (control 7) holds slot 15.
    QTest::newRow("insert/effect page 2 encoder 8") << InsertEffect << 2 << 2 << 15 << 7;
}

void TestPanel::emptySlotShowsDash()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(int, emptySlot);
    QFETCH(int, control);

    Mapping mapping = layoutOf(mode, pages);
    // Replaces only that slot with an empty entry; the list keeps its length, so every other slot
    // keeps its index.
    mapping.slotList[emptySlot] = ParameterEntry::empty(page, emptySlot);
    const PanelContent panel = PanelContent::forPage(mapping, page);
    QCOMPARE(panel.labelText[control], QStringLiteral("-"));
    // The control still shows that slot: it is empty, not missing.
    QCOMPARE(panel.slot[control], emptySlot);
    // Its neighbours still show their names.
    const int neighbour = control == 0 ? 1 : control - 1;
    QVERIFY(panel.labelText[neighbour].startsWith(QLatin1Char('S')));
}

void TestPanel::pageOutsideLayoutReadsDash_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("page");

    for (PluginMode mode : {Instrument, InsertEffect}) {
        const char *name = mode == Instrument ? "instrument" : "insert/effect";
        // 0 and -1 lie before page 1, 4 lies just past the 3 pages, and 1000000 and INT_MAX lie
        // far beyond; with INT_MAX, (page - 2) * 12 exceeds the int range.
        for (int page : {0, -1, 4, 1000000, INT_MAX})
            QTest::addRow("%s page %d of 3", name, page) << mode << page;
    }
}

void TestPanel::pageOutsideLayoutReadsDash()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, page);

    const PanelContent panel = PanelContent::forPage(layoutOf(mode, 3), page);
    // The encoders and buttons follow the page, and such a page holds no slot of
    // the layout: they must not borrow the names of other slots (in instrument
    // mode page 0 is not the home page, so the faders' slots must not show there).
    const int paged = mode == Instrument ? 12 : ControlCount;
    QCOMPARE(texts(panel.labelText).mid(0, paged), QStringList(paged, QStringLiteral("-")));
    QCOMPARE(slotsOf(panel.slot).mid(0, paged), QList<int>(paged, -1));
}

void TestPanel::labelIndexIsControlNumber()
{
    // Each control the user names sits at its control number in the panel's labels.
    const PanelContent panel = PanelContent::forPage(layoutOf(Instrument, 2), 2);
    const QList<QPair<QString, QString>> labels{
        {"Encoder 1", "S37"},    {"Encoder 8", "S44"},  {"Button 1", "S45"},
        {"Button 4", "S48"},     {"Fader 1", "S12"},    {"Fader 9", "S20"},
        {"Pan knob 1", "S21"},   {"Pan knob 8", "S28"}, {"LED button 1", "S29"},
        {"LED button 8", "S36"},
    };
    QStringList names;
    for (int control = 0; control < ControlCount; ++control)
        names << ControllerLayout::controlName(control);
    for (const auto &[name, shown] : labels) {
        const int control = int(names.indexOf(name));
        QVERIFY2(control >= 0, qPrintable(name));
        QCOMPARE(names.lastIndexOf(name), control); // one control per name
        QCOMPARE(panel.labelText[control], shown);
    }
}

void TestPanel::chartRowsCoverEveryPage_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("rows");

    // The home rows split slots 0-36 by family: 8 encoders, 4 buttons, 9 faders, 8 pan knobs and 8
    // LED buttons.
    const QStringList home{chartRow("Home Encoders", 0, 8), chartRow("Home Buttons", 8, 4),
                           chartRow("Home Faders", 12, 9), chartRow("Home Pan Knobs", 21, 8),
                           chartRow("Home LED Buttons", 29, 8)};
    QTest::newRow("instrument 1 page") << Instrument << 1 << home;
    // Chart page numbers count the controller pages after home, so controller page 2 is "Page 1",
    // starting at slot 37.
    QTest::newRow("instrument 3 pages")
        << Instrument << 3
        << home + QStringList{chartRow("Page 1 Encoders", 37, 8), chartRow("Page 1 Buttons", 45, 4),
                              chartRow("Page 2 Encoders", 49, 8),
                              chartRow("Page 2 Buttons", 57, 4)};
    // Insert/effect pages have only encoder rows, numbered from the controller's page 1.
    QTest::newRow("insert/effect 1 page")
        << InsertEffect << 1 << QStringList{chartRow("Page 1 Encoders", 0, 8)};
    QTest::newRow("insert/effect 2 pages")
        << InsertEffect << 2
        << QStringList{chartRow("Page 1 Encoders", 0, 8), chartRow("Page 2 Encoders", 8, 8)};
}

void TestPanel::chartRowsCoverEveryPage()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, pages);
    QFETCH(QStringList, rows);

    const QString html = ChartText::build(layoutOf(mode, pages), SamplePlugin, SampleLocation);
    QCOMPARE(chartRows(html, expectedHead(SamplePlugin, SampleLocation)), rows);
    // The whole chart must be a single line.
    QVERIFY(!html.contains(QLatin1Char('\n')));
}

void TestPanel::chartHeadIsExactAndEscaped()
{
    Mapping mapping = layoutOf(InsertEffect, 1);
    mapping.slotList[1].parameter = QStringLiteral("Lo<Hi & Co >");
    const QString html =
        ChartText::build(mapping, QStringLiteral("Tom & Jerry <Synth>"),
                         QStringLiteral("/Users/me/Tom & Jerry <Synth>/CSParameterOrder.plist"));

    const QString head = QStringLiteral(
        "<html><body><h1>Vexlan Corvessa Mapping for 'Tom &amp; Jerry &lt;Synth&gt;'</h1>"
        "<p>File Location: /Users/me/Tom &amp; Jerry &lt;Synth&gt;/CSParameterOrder.plist</p>"
        "<style>table {width:100%; border: solid 1px;text-align:left;background-color:grey;} "
        "table th{font-size:85%;background-color:lime;} table td{font-size:85%;"
        "text-align:center;height:50px;width:10%;background-color:white;} </style><table>"
        "<tr><th>Section</th><th style='text-align:center;'>P1</th><th "
        "style='text-align:center;'>P2</th><th style='text-align:center;'>P3</th><th "
        "style='text-align:center;'>P4</th><th style='text-align:center;'>P5</th><th "
        "style='text-align:center;'>P6</th><th style='text-align:center;'>P7</th><th "
        "style='text-align:center;'>P8</th><th style='text-align:center;'>P9</th></tr>");
    const QString row = QStringLiteral(
        "<tr><th>Page 1 Encoders</th><td>S0</td><td>Lo&lt;Hi &amp; Co &gt;</td><td>S2</td>"
        "<td>S3</td><td>S4</td><td>S5</td><td>S6</td><td>S7</td></tr>");
    // The full document is compared literally, so any change to the head, the row markup or the
    // tail fails.
    QCOMPARE(html, head + row + QStringLiteral("</table></body></html>"));

    // One row on its own: positions are 1-based, and those past the list read "-".
    QString single;
    // Positions 7 to 10 map to slots 6 to 9; the one-page insert/effect list has 8 entries, so
    // positions 9 and 10 have no slot.
    ChartText::appendRow(single, mapping.slotList, 7, 10, QStringLiteral("Tail"));
    QCOMPARE(single, QStringLiteral("<tr><th>Tail</th><td>S6</td><td>S7</td><td>-</td>"
                                    "<td>-</td></tr>"));
}

void TestPanel::chartFollowsMappingNotPageShown()
{
    // A real plug-in folder whose name and one parameter need escaping.
    QTemporaryDir home;
    const QString plugin = QStringLiteral("Tom & Jerry <Synth>");
    const QString path = TestFiles::logicPluginFile(home.path(), plugin);
    QStringList order;
    // 61 names make 12 * 3 + 25 slots, so the file loads as three instrument pages.
    for (int i = 0; i < 61; ++i)
        order << QStringLiteral("%1 %2").arg(i + 1).arg(slotName(i));
    // Slot 40 is the fourth encoder of the chart row "Page 1 Encoders" (slots 37-44); its cell
    // must show the name escaped.
    order[40] = QStringLiteral("41 A<B & C");
    const QStringList mode{"1"};
    QVERIFY(TestFiles::write(path, TestFiles::orderPlist(order, nullptr, &mode)));

    PromptRecorder prompts;
    RecordingOpener opener;
    EditorSession session(home.path(), prompts, opener);
    session.scanPlugins();
    QCOMPARE(session.chartHtml(), QString()); // nothing loaded, nothing to chart
    session.selectPlugin(0);
    // Picking the selected plug-in loads its file into the session's document.
    session.pickSelectedPlugin();
    QCOMPARE(session.document().pageCount(), 3);

    const QString onHome = session.chartHtml();
    QStringList expected{chartRow("Home Encoders", 0, 8),
                         chartRow("Home Buttons", 8, 4),
                         chartRow("Home Faders", 12, 9),
                         chartRow("Home Pan Knobs", 21, 8),
                         chartRow("Home LED Buttons", 29, 8),
                         "Page 1 Encoders|S37,S38,S39,A&lt;B &amp; C,S41,S42,S43,S44",
                         chartRow("Page 1 Buttons", 45, 4),
                         chartRow("Page 2 Encoders", 49, 8),
                         chartRow("Page 2 Buttons", 57, 4)};
    // The head carries the escaped plug-in name and the escaped file path.
    QCOMPARE(chartRows(onHome, expectedHead(plugin, path)), expected);

    QSignalSpy refreshed(&session, &EditorSession::panelChanged);
    // Showing other pages refreshes the panel, but the chart must stay exactly the same text.
    for (int page : {2, 3, 1}) {
        session.showPage(page);
        QCOMPARE(session.currentPage(), page);
        QCOMPARE(session.chartHtml(), onHome);
    }
    // panelChanged fired for the page changes, so the comparisons above ran after each refresh.
    QVERIFY(!refreshed.isEmpty());

    // The chart is made from the mapping when asked for, so it follows an edit
    // made on another page, and its undo, without any page shown in between.
    ParameterEntry changed;
    changed.paramNum = QStringLiteral("99");
    changed.parameter = QStringLiteral("Changed");
    // Slot 57 is the first button of controller page 3 (chart row "Page 2 Buttons", slots 57-60);
    // it is edited while page 1 is on show.
    session.edits().assignParameter(57, changed);
    QCOMPARE(session.currentPage(), 1);
    QStringList edited = expected;
    edited.last() = QStringLiteral("Page 2 Buttons|Changed,S58,S59,S60");
    QCOMPARE(chartRows(session.chartHtml(), expectedHead(plugin, path)), edited);
    // Undo restores the slot, and the chart goes back to exactly the text it had before the edit.
    session.document().undoStack().undo();
    QCOMPARE(session.chartHtml(), onHome);
    QVERIFY(prompts.alerts.isEmpty());
}

QTEST_GUILESS_MAIN(TestPanel)
#include "tst_panel.moc"
