#include "app/EditorSession.h"
#include "chart/ChartText.h"
#include "panel/ControlTable.h"
#include "panel/PanelContent.h"
#include "support/AlertRecorder.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {
QString slotName(int slot)
{
    return QStringLiteral("S%1").arg(slot);
}

// A laid-out mapping of `pages` pages whose slot i holds the parameter "S<i>".
MappingState layoutOf(int mode, int pages)
{
    MappingState state;
    state.pluginMode = mode;
    state.pageCount = pages;
    state.currentPage = 1;
    const int slotCount = mode == 1 ? 12 * pages + 25 : 8 * pages;
    for (int i = 0; i < slotCount; ++i) {
        ParameterEntry slot;
        slot.paramNum = QString::number(i + 1);
        slot.parameter = slotName(i);
        slot.vexlanControlNo = i;
        state.slotList.append(slot);
    }
    return state;
}

QStringList texts(const std::array<QString, ControlTable::ControlCount> &labels)
{
    return QStringList(labels.begin(), labels.end());
}

// What the labels show, by control number: encoders and buttons from their
// first slots (-1: the family reads "-"), the home-page families from slots
// 12-36 when `homeFamilies` is set.
QStringList expectedLabels(int encoderFirst, int buttonFirst, bool homeFamilies)
{
    QStringList labels;
    for (int c = 0; c < ControlTable::ControlCount; ++c) {
        if (c < 8)
            labels << slotName(encoderFirst + c);
        else if (c < 12)
            labels << (buttonFirst < 0 ? QStringLiteral("-") : slotName(buttonFirst + c - 8));
        else
            labels << (homeFamilies ? slotName(c) : QStringLiteral("-"));
    }
    return labels;
}

// "Title|cell,cell,..." for the slots first .. first+count-1 named "S<i>".
QString chartRow(const QString &title, int first, int count)
{
    QStringList cells;
    for (int i = first; i < first + count; ++i)
        cells << slotName(i);
    return title + QLatin1Char('|') + cells.join(QLatin1Char(','));
}

QString escapedText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QString expectedHead(const QString &plugin, const QString &location)
{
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
    if (!html.startsWith(head))
        return {QStringLiteral("<head differs>")};
    if (!html.endsWith(ChartTail))
        return {QStringLiteral("<tail differs>")};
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

void TestPanel::pageTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<bool>("warning");

    QTest::newRow("instrument 1 of 1") << 1 << 1 << 1 << "Home Page"
                                       << "1 Page" << false;
    QTest::newRow("instrument 2 of 3") << 1 << 3 << 2 << "Controls 1 of 2"
                                       << "3 Pages" << false;
    QTest::newRow("instrument 3 of 3") << 1 << 3 << 3 << "Controls 2 of 2"
                                       << "3 Pages" << false;
    QTest::newRow("instrument 1 of 2") << 1 << 2 << 1 << "Home Page"
                                       << "2 Pages" << false;
    QTest::newRow("instrument 25 pages") << 1 << 25 << 25 << "Controls 24 of 24"
                                         << "25 Pages" << false;
    QTest::newRow("instrument 26 pages, home") << 1 << 26 << 1 << "Home Page"
                                               << "26 Pages" << true;
    QTest::newRow("instrument 26 pages, last") << 1 << 26 << 26 << "Controls 25 of 25"
                                               << "26 Pages" << true;
    QTest::newRow("insert/effect 1 of 1") << 0 << 1 << 1 << "Page 1 of 1"
                                          << "1 Page" << false;
    QTest::newRow("insert/effect 3 of 3") << 0 << 3 << 3 << "Page 3 of 3"
                                          << "3 Pages" << false;
    QTest::newRow("insert/effect 26 pages") << 0 << 26 << 2 << "Page 2 of 26"
                                            << "26 Pages" << false;
    QTest::newRow("insert/effect 40 pages") << 0 << 40 << 40 << "Page 40 of 40"
                                            << "40 Pages" << false;
}

void TestPanel::pageTexts()
{
    QFETCH(int, mode);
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
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("encoderFirst");
    QTest::addColumn<int>("buttonFirst"); // -1: the buttons read "-"

    QTest::newRow("instrument 1 of 1") << 1 << 1 << 1 << 0 << 8;
    QTest::newRow("instrument 1 of 3") << 1 << 3 << 1 << 0 << 8;
    QTest::newRow("instrument 2 of 3") << 1 << 3 << 2 << 37 << 45;
    QTest::newRow("instrument 3 of 3") << 1 << 3 << 3 << 49 << 57;
    QTest::newRow("instrument 26 of 26") << 1 << 26 << 26 << 325 << 333;
    QTest::newRow("insert/effect 1 of 3") << 0 << 3 << 1 << 0 << -1;
    QTest::newRow("insert/effect 2 of 3") << 0 << 3 << 2 << 8 << -1;
    QTest::newRow("insert/effect 3 of 3") << 0 << 3 << 3 << 16 << -1;
}

void TestPanel::slotsShownOnPage()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(int, encoderFirst);
    QFETCH(int, buttonFirst);

    const PanelContent panel = PanelContent::forPage(layoutOf(mode, pages), page);
    const QStringList expected = expectedLabels(encoderFirst, buttonFirst, mode == 1);
    QCOMPARE(texts(panel.labelText), expected);
    QCOMPARE(texts(panel.toolTip), expected);
}

void TestPanel::emptySlotShowsDash_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("emptySlot");
    QTest::addColumn<int>("control");

    QTest::newRow("instrument home encoder 4") << 1 << 2 << 1 << 3 << 3;
    QTest::newRow("instrument page 2 button 2") << 1 << 2 << 2 << 46 << 9;
    QTest::newRow("instrument page 2 LED 8") << 1 << 2 << 2 << 36 << 36;
    QTest::newRow("insert/effect page 2 encoder 8") << 0 << 2 << 2 << 15 << 7;
}

void TestPanel::emptySlotShowsDash()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(int, emptySlot);
    QFETCH(int, control);

    MappingState state = layoutOf(mode, pages);
    state.slotList[emptySlot] = ParameterEntry::empty(page, emptySlot);
    const PanelContent panel = PanelContent::forPage(state, page);
    QCOMPARE(panel.labelText[control], QStringLiteral("-"));
    QCOMPARE(panel.toolTip[control], QStringLiteral("-"));
    // Its neighbours still show their names.
    const int neighbour = control == 0 ? 1 : control - 1;
    QVERIFY(panel.labelText[neighbour].startsWith(QLatin1Char('S')));
}

void TestPanel::pageOutsideLayoutReadsDash_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");

    for (int mode : {1, 0}) {
        const char *name = mode == 1 ? "instrument" : "insert/effect";
        for (int page : {0, -1, 4, 1000000, INT_MAX})
            QTest::addRow("%s page %d of 3", name, page) << mode << page;
    }
}

void TestPanel::pageOutsideLayoutReadsDash()
{
    QFETCH(int, mode);
    QFETCH(int, page);

    const PanelContent panel = PanelContent::forPage(layoutOf(mode, 3), page);
    // The encoders and buttons follow the page, and such a page holds no slot of
    // the layout: they must not borrow the names of other slots (in instrument
    // mode page 0 is not the home page, so the faders' slots must not show there).
    const int paged = mode == 1 ? 12 : ControlTable::ControlCount;
    const QStringList dashes(paged, QStringLiteral("-"));
    QCOMPARE(texts(panel.labelText).mid(0, paged), dashes);
    QCOMPARE(texts(panel.toolTip).mid(0, paged), dashes);
}

void TestPanel::labelIndexIsControlNumber()
{
    // The panel's labels are found by name; each name sits at its control number.
    const PanelContent panel = PanelContent::forPage(layoutOf(1, 2), 2);
    const QList<QPair<QString, QString>> labels{
        {"vxControl1", "S37"},  {"vxControl8", "S44"},   {"vx_lab_Btn1", "S45"},
        {"vx_lab_Btn4", "S48"}, {"vx_lab_Fade1", "S12"}, {"vx_lab_Fade9", "S20"},
        {"vx_lab_Enc1", "S21"}, {"vx_lab_Enc8", "S28"},  {"vx_lab_LED1", "S29"},
        {"vx_lab_LED8", "S36"},
    };
    for (const auto &[label, shown] : labels) {
        const PanelControl *control = ControlTable::byLabel(label);
        QVERIFY2(control, qPrintable(label));
        QCOMPARE(panel.labelText[control->controlNumber], shown);
    }
}

void TestPanel::chartRowsCoverEveryPage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("rows");

    const QStringList home{chartRow("Home Encoders", 0, 8), chartRow("Home Buttons", 8, 4),
                           chartRow("Home Faders", 12, 9), chartRow("Home Pan Knobs", 21, 8),
                           chartRow("Home LED Buttons", 29, 8)};
    QTest::newRow("instrument 1 page") << 1 << 1 << home;
    QTest::newRow("instrument 3 pages")
        << 1 << 3
        << home + QStringList{chartRow("Page 1 Encoders", 37, 8), chartRow("Page 1 Buttons", 45, 4),
                              chartRow("Page 2 Encoders", 49, 8),
                              chartRow("Page 2 Buttons", 57, 4)};
    QTest::newRow("insert/effect 1 page")
        << 0 << 1 << QStringList{chartRow("Page 1 Encoders", 0, 8)};
    QTest::newRow("insert/effect 2 pages")
        << 0 << 2
        << QStringList{chartRow("Page 1 Encoders", 0, 8), chartRow("Page 2 Encoders", 8, 8)};
}

void TestPanel::chartRowsCoverEveryPage()
{
    QFETCH(int, mode);
    QFETCH(int, pages);
    QFETCH(QStringList, rows);

    const QString html = ChartText::build(layoutOf(mode, pages), SamplePlugin, SampleLocation);
    QCOMPARE(chartRows(html, expectedHead(SamplePlugin, SampleLocation)), rows);
    QVERIFY(!html.contains(QLatin1Char('\n')));
}

void TestPanel::chartHeadIsExactAndEscaped()
{
    MappingState state = layoutOf(0, 1);
    state.slotList[1].parameter = QStringLiteral("Lo<Hi & Co >");
    const QString html =
        ChartText::build(state, QStringLiteral("Tom & Jerry <Synth>"),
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
    QCOMPARE(html, head + row + QStringLiteral("</table></body></html>"));
}

void TestPanel::chartFollowsMappingNotPageShown()
{
    // A real plug-in folder whose name and one parameter need escaping.
    QTemporaryDir home;
    const QString plugin = QStringLiteral("Tom & Jerry <Synth>");
    const QString path = TestFiles::logicPluginFile(home.path(), plugin);
    QStringList order;
    for (int i = 0; i < 61; ++i)
        order << QStringLiteral("%1 %2").arg(i + 1).arg(slotName(i));
    order[40] = QStringLiteral("41 A<B & C");
    const QStringList mode{"1"};
    QVERIFY(TestFiles::write(path, TestFiles::orderPlist(order, nullptr, &mode)));

    AlertRecorder alerts;
    EditorSession session(home.path(), alerts);
    session.btnRunCheck();
    session.selectPlugin(0);
    session.tablePluginSelected();
    QCOMPARE(session.state().pageCount, 3);

    const QString onHome = session.state().chartHtml;
    QStringList expected{chartRow("Home Encoders", 0, 8),
                         chartRow("Home Buttons", 8, 4),
                         chartRow("Home Faders", 12, 9),
                         chartRow("Home Pan Knobs", 21, 8),
                         chartRow("Home LED Buttons", 29, 8),
                         "Page 1 Encoders|S37,S38,S39,A&lt;B &amp; C,S41,S42,S43,S44",
                         chartRow("Page 1 Buttons", 45, 4),
                         chartRow("Page 2 Encoders", 49, 8),
                         chartRow("Page 2 Buttons", 57, 4)};
    QCOMPARE(chartRows(onHome, expectedHead(plugin, path)), expected);

    QSignalSpy refreshed(&session, &EditorSession::panelChanged);
    for (int page : {2, 3, 1}) {
        session.populateKnobLabels(page);
        QCOMPARE(session.state().currentPage, page);
        QCOMPARE(session.state().chartHtml, onHome);
    }
    QVERIFY(!refreshed.isEmpty());

    // The chart is made again by the refresh, so it follows the mapping.
    session.mutableState().slotList[57].parameter = QStringLiteral("Changed");
    session.populateKnobLabels(2);
    expected.last() = QStringLiteral("Page 2 Buttons|Changed,S58,S59,S60");
    QCOMPARE(chartRows(session.state().chartHtml, expectedHead(plugin, path)), expected);
    QVERIFY(alerts.alerts.isEmpty());
}

QTEST_GUILESS_MAIN(TestPanel)
#include "tst_panel.moc"
