/*
 * Drives the front panel widget through Qt Test: each control and page button is clicked or keyed
 * and the emitted signal is checked, labels are filled through setContent and their shown font and
 * text inspected, and insert/effect mode is checked both as a property and in grabbed pixels. The
 * hit-testing and layout functions of PanelGeometry are checked on their own at three window
 * sizes. Helpers in the anonymous namespace build a filled page, find a control's label or button
 * by the object names ControlTable lists, measure how brightly a control is drawn, and find a name
 * just too wide for a label. Each test builds its own FrontPanel, so no state carries from one row
 * to the next.
 */
#include "model/PanelContent.h"
#include "ui/ControlTable.h"
#include "ui/ElidedLabel.h"
#include "ui/FrontPanel.h"
#include "ui/PanelGeometry.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <cmath>

namespace {

// Used where a name must overflow the label even in its smallest font; the test then expects the
// shown text to end in an ellipsis.
const QString LongName =
    QStringLiteral("Filter Envelope Velocity Sensitivity Amount (Oscillator Two)");

// A page where every control carries a short name on its own slot.
PanelContent namedContent()
{
    PanelContent content;
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        // Names P0, P1, ... are short, so every label can show its name whole in its own font.
        content.labelText[n] = QStringLiteral("P%1").arg(n);
        // Control n gets slot 100 + n, e.g. control 12 gets slot 112.
        content.slot[n] = 100 + n;
    }
    // These two texts are what labelsStartAsDashesWithEmptyPageTexts expects on the page labels
    // after setContent.
    content.pageText = QStringLiteral("Controls 2 of 5");
    content.totalPagesText = QStringLiteral("6 Pages");
    return content;
}

ElidedLabel *labelOf(const FrontPanel &panel, int controlNumber)
{
    // Looks the label up by the object name ControlTable gives the control; the result is null
    // when no child has that name, which the tests check with QVERIFY.
    return panel.findChild<ElidedLabel *>(ControlTable::controls().at(controlNumber).label);
}

QAbstractButton *controlOf(const FrontPanel &panel, int controlNumber)
{
    // Same lookup for the clickable control, by its handler name.
    return panel.findChild<QAbstractButton *>(ControlTable::controls().at(controlNumber).handler);
}

// How bright the brightest parts of the panel are where a control sits: the
// lightness (0..255) that 2% of its pixels reach. Caps, pointers and lamps
// decide this value, not the dark body around them.
int highlightLightness(QWidget *control)
{
    // Grabbing the parent over the control's geometry renders the panel and its children together
    // in that rectangle, so the measure covers everything drawn there.
    QWidget *panel = control->parentWidget();
    const QImage image =
        panel->grab(control->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // One bucket per HSL lightness value, 0..255.
    std::array<int, 256> histogram{};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++histogram[QColor(image.pixel(x, y)).lightness()];
    // 2% of the pixel count: a 60x200 control has 12000 pixels, so the first level from the top
    // whose running count reaches 240 is returned. Integer division makes this 0 for fewer than 50
    // pixels, and then level 255 is returned at once.
    const int wanted = image.width() * image.height() / 50;
    int seen = 0;
    // Walks down from the brightest level, summing counts; level 0 is never summed, so an
    // all-black image falls through to the return of 0.
    for (int level = 255; level > 0; --level) {
        seen += histogram[level];
        if (seen >= wanted)
            return level;
    }
    return 0;
}

// A name that does not fit `label` in its own font by a letter or so.
QString slightlyTooLong(const ElidedLabel &label)
{
    // Growing prefixes of this phrase are measured until one is wider than the label's contents
    // rectangle, so the result overshoots the width by at most one character's advance.
    const QString words = QStringLiteral("Envelope Velocity Sensitivity Amount");
    const QFontMetrics metrics(label.font());
    const int width = label.contentsRect().width();
    for (int length = 1; length <= words.size(); ++length)
        if (metrics.horizontalAdvance(words.left(length)) > width)
            return words.left(length);
    // Reached only when the whole phrase fits the label.
    return words;
}

} // namespace

// Each private slot is a test; a slot with a _data partner runs once for every row that partner
// adds.
class TestFrontPanel : public QObject
{
    Q_OBJECT

private slots:
    void clickingAControlReportsItsNumber_data();
    void clickingAControlReportsItsNumber();
    void keyboardActivatesTheFocusedControl_data();
    void keyboardActivatesTheFocusedControl();
    void labelsShrinkBeforeTheyElide_data();
    void labelsShrinkBeforeTheyElide();
    void labelsStartAsDashesWithEmptyPageTexts();
    void insertEffectModeDimsEverythingButTheEncoders_data();
    void insertEffectModeDimsEverythingButTheEncoders();
    void warningsFollowTheirFlags();
    void geometryHitsEachControlAtItsCentre_data();
    void geometryHitsEachControlAtItsCentre();
    void geometryKeepsThePanelInsideAndApart_data();
    void geometryKeepsThePanelInsideAndApart();
    void pageButtonsReportTheirAction_data();
    void pageButtonsReportTheirAction();
};

void TestFrontPanel::clickingAControlReportsItsNumber_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("controlNumber");
    QTest::addColumn<PluginMode>("mode");
    // Dimmed controls in insert/effect mode must still reach the editor,
    // which explains why they carry nothing.
    for (PluginMode mode : {PluginMode::Instrument, PluginMode::InsertEffect}) {
        for (const PanelControl &control : ControlTable::controls()) {
            // Row names join the handler name and the mode, so each control appears once per mode
            // under a unique row name.
            const QByteArray row = control.handler.toUtf8() +
                                   (mode == PluginMode::Instrument ? " instrument" : " effect");
            QTest::newRow(row.constData()) << control.handler << control.controlNumber << mode;
        }
    }
}

void TestFrontPanel::clickingAControlReportsItsNumber()
{
    QFETCH(QString, handler);
    QFETCH(int, controlNumber);
    QFETCH(PluginMode, mode);

    FrontPanel panel;
    panel.resize(1000, 460);
    // The mode is set before the click; in insert/effect mode the control is dimmed but must still
    // report its number.
    panel.setContent(namedContent(), mode);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    auto *control = panel.findChild<QAbstractButton *>(handler);
    QVERIFY2(control, qPrintable(handler));
    // The child sits where hit-testing says that control is.
    QCOMPARE(PanelGeometry::controlAt(panel.size(), control->geometry().center()), controlNumber);

    // The spy is made after setContent and show, so only the click below is counted.
    QSignalSpy spy(&panel, &FrontPanel::controlClicked);
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The first signal argument must be the control number from ControlTable.
    QCOMPARE(spy.at(0).at(0).toInt(), controlNumber);
}

void TestFrontPanel::keyboardActivatesTheFocusedControl_data()
{
    QTest::addColumn<int>("controlNumber");
    QTest::addColumn<int>("key");
    // A spread of control numbers, each tried with three activation keys.
    for (int n : {0, 9, 12, 20, 24, 36}) {
        const QString handler = ControlTable::controls().at(n).handler;
        QTest::newRow(qPrintable(handler + QStringLiteral(" Space"))) << n << int(Qt::Key_Space);
        QTest::newRow(qPrintable(handler + QStringLiteral(" Return"))) << n << int(Qt::Key_Return);
        QTest::newRow(qPrintable(handler + QStringLiteral(" Enter"))) << n << int(Qt::Key_Enter);
    }
}

void TestFrontPanel::keyboardActivatesTheFocusedControl()
{
    QFETCH(int, controlNumber);
    QFETCH(int, key);

    FrontPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QAbstractButton *control = controlOf(panel, controlNumber);
    QVERIFY(control);
    // Strong focus lets the control take focus by Tab as well as by click, and the key press below
    // needs the focus.
    QCOMPARE(control->focusPolicy(), Qt::StrongFocus);
    // Focus is set as if reached by Tab, so the key event goes to this control.
    control->setFocus(Qt::TabFocusReason);

    QSignalSpy spy(&panel, &FrontPanel::controlClicked);
    QTest::keyClick(control, Qt::Key(key));
    // Each of Space, Return and Enter must emit exactly one click.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), controlNumber);
}

void TestFrontPanel::labelsShrinkBeforeTheyElide_data()
{
    QTest::addColumn<int>("controlNumber");
    QTest::addColumn<QSize>("size");
    // Each chosen label is checked at the design size 1000x460 and at a larger 1700x780 window.
    for (int n : {0, 7, 10, 14, 20, 22, 35}) {
        const QString label = ControlTable::controls().at(n).label;
        QTest::newRow(qPrintable(label + QStringLiteral(", design size"))) << n << QSize(1000, 460);
        QTest::newRow(qPrintable(label + QStringLiteral(", large"))) << n << QSize(1700, 780);
    }
}

void TestFrontPanel::labelsShrinkBeforeTheyElide()
{
    QFETCH(int, controlNumber);
    QFETCH(QSize, size);

    FrontPanel panel;
    panel.resize(size);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    ElidedLabel *label = labelOf(panel, controlNumber);
    QVERIFY(label);
    // Width and own font are read once at this window size; changing the text must not change
    // them.
    const int width = label->contentsRect().width();
    const int ownPixels = label->font().pixelSize();
    // The smallest font the label may shrink to: its own pixel size times MinimumShare, rounded
    // down, but never below MinimumPixels. E.g. an own size of 14 with a share of 0.7 gives
    // floor(9.8) = 9, raised to MinimumPixels if that is larger.
    const int readable = std::max<int>(ElidedLabel::MinimumPixels,
                                       std::floor(ownPixels * ElidedLabel::MinimumShare));
    // Changes only this control's name on an otherwise full page, in instrument mode.
    const auto show = [&](const QString &name) {
        PanelContent content = namedContent();
        content.labelText[controlNumber] = name;
        panel.setContent(content, PluginMode::Instrument);
    };
    // Text, tooltip and accessible name must keep the full name even when the shown text is
    // shortened, so the name stays available on hover and to assistive tools.
    const auto keepsTheFullName = [&](const QString &name) {
        return label->text() == name && label->toolTip() == name && label->accessibleName() == name;
    };

    // A short name shows whole, in the label's own font.
    show(QStringLiteral("Cutoff"));
    QCOMPARE(label->shownFont().pixelSize(), ownPixels);
    QCOMPARE(label->shownText(), QStringLiteral("Cutoff"));
    QVERIFY(keepsTheFullName(QStringLiteral("Cutoff")));

    // A name a little too long shows whole in a smaller font, never below
    // the readable minimum.
    const QString longer = slightlyTooLong(*label);
    show(longer);
    const QFont shrunk = label->shownFont();
    QVERIFY2(shrunk.pixelSize() < ownPixels, qPrintable(longer));
    QVERIFY(shrunk.pixelSize() >= readable);
    QCOMPARE(label->shownText(), longer);
    // The smaller font must really fit the whole name in the contents width.
    QVERIFY(QFontMetrics(shrunk).horizontalAdvance(longer) <= width);
    QVERIFY(keepsTheFullName(longer));

    // A name that does not fit even then is cut short, in the smallest font.
    show(LongName);
    const QFont smallest = label->shownFont();
    // The name is cut only once the font has reached the readable floor.
    QCOMPARE(smallest.pixelSize(), readable);
    const QString shown = label->shownText();
    // U+2026 is the single-character ellipsis.
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // Dropping the ellipsis must leave a prefix of the full name, so the cut is at the end.
    QVERIFY(LongName.startsWith(shown.chopped(1)));
    QVERIFY(QFontMetrics(smallest).horizontalAdvance(shown) <= width);
    QVERIFY(keepsTheFullName(LongName));

    // In the smallest window the label's own font is the readable minimum already.
    panel.resize(panel.minimumSizeHint());
    QCOMPARE(label->shownFont().pixelSize(),
             std::max(label->font().pixelSize(), int(ElidedLabel::MinimumPixels)));
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QVERIFY(keepsTheFullName(LongName));
}

void TestFrontPanel::labelsStartAsDashesWithEmptyPageTexts()
{
    // Before any setContent the panel shows placeholders: a dash on every control label and empty
    // page texts.
    FrontPanel panel;
    panel.resize(panel.minimumSizeHint());
    for (const PanelControl &control : ControlTable::controls()) {
        auto *label = panel.findChild<QLabel *>(control.label);
        QVERIFY2(label, qPrintable(control.label));
        QCOMPARE(label->text(), QStringLiteral("-"));
    }
    // Both page labels are found by object name and start empty.
    for (const char *name : {"lab_PageCurrentlyDisplayed", "labTotalPagesIndicator"}) {
        auto *label = panel.findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QVERIFY(label->text().isEmpty());
    }

    panel.setContent(namedContent(), PluginMode::Instrument);
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("lab_PageCurrentlyDisplayed"))->text(),
             QStringLiteral("Controls 2 of 5"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("labTotalPagesIndicator"))->text(),
             QStringLiteral("6 Pages"));
    // An empty slot shows as a dash, never elided away.
    panel.setContent(PanelContent(), PluginMode::Instrument);
    // Control 12 is the fader the dimming test uses; its one-character dash passes through the
    // shrink and elide path unchanged.
    QCOMPARE(labelOf(panel, 12)->text(), QStringLiteral("-"));
    QCOMPARE(labelOf(panel, 12)->shownText(), QStringLiteral("-"));
}

void TestFrontPanel::insertEffectModeDimsEverythingButTheEncoders_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::newRow("instrument") << PluginMode::Instrument;
    QTest::newRow("insert/effect") << PluginMode::InsertEffect;
}

void TestFrontPanel::insertEffectModeDimsEverythingButTheEncoders()
{
    QFETCH(PluginMode, mode);

    FrontPanel panel;
    panel.resize(1000, 460);
    panel.setContent(namedContent(), mode);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    for (const PanelControl &control : ControlTable::controls()) {
        // Control numbers 8 and up are dimmed only in insert/effect mode; 0..7 are never dimmed.
        const bool expected = mode == PluginMode::InsertEffect && control.controlNumber >= 8;
        QAbstractButton *button = controlOf(panel, control.controlNumber);
        QCOMPARE(button->property("dimmed").toBool(), expected);
        // Dimmed controls stay enabled, so their clicks still reach the editor, as
        // clickingAControlReportsItsNumber checks.
        QVERIFY(button->isEnabled());
    }

    // Dimming shows in the drawing, not only in a flag: fader 1 drawn in
    // insert/effect mode is darker than the same fader in instrument mode.
    FrontPanel reference;
    reference.resize(1000, 460);
    reference.setContent(namedContent(), PluginMode::Instrument);
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    const int shown = highlightLightness(controlOf(panel, 12));
    const int bright = highlightLightness(controlOf(reference, 12));
    // In insert/effect mode the bright parts must fall below 70% of the reference: a reference of
    // 200 needs a value under 140.
    if (mode == PluginMode::InsertEffect)
        QVERIFY2(shown < bright * 0.7,
                 qPrintable(QStringLiteral("%1 vs %2").arg(shown).arg(bright)));
    else
        QCOMPARE(shown, bright);
    // Control 3 is below 8 and so is never dimmed; it must look the same on both panels.
    QCOMPARE(highlightLightness(controlOf(panel, 3)), highlightLightness(controlOf(reference, 3)));
}

void TestFrontPanel::warningsFollowTheirFlags()
{
    FrontPanel panel;
    // Both warnings are found by object name and start hidden before any content is set.
    auto *pageLimit = panel.findChild<QLabel *>(QStringLiteral("pageLimitWarning"));
    auto *fadersLocked = panel.findChild<QLabel *>(QStringLiteral("fadersLockedWarning"));
    QVERIFY(pageLimit);
    QVERIFY(fadersLocked);
    QVERIFY(pageLimit->isHidden());
    QVERIFY(fadersLocked->isHidden());

    PanelContent content = namedContent();
    // The page-limit warning follows the content flag on each setContent, shown and then hidden
    // again.
    content.pageLimitWarning = true;
    panel.setContent(content, PluginMode::Instrument);
    QVERIFY(!pageLimit->isHidden());
    content.pageLimitWarning = false;
    panel.setContent(content, PluginMode::Instrument);
    QVERIFY(pageLimit->isHidden());

    // The faders-locked warning follows its own call, not the content.
    panel.setFadersLocked(true);
    QVERIFY(!fadersLocked->isHidden());
    panel.setFadersLocked(false);
    QVERIFY(fadersLocked->isHidden());
}

void TestFrontPanel::geometryHitsEachControlAtItsCentre_data()
{
    QTest::addColumn<QSizeF>("widgetSize");
    // Design size, a small size that leaves bands above and below the panel, and a wide size that
    // leaves bands at its sides, so hit-testing is checked with the panel offset both ways.
    QTest::newRow("design size") << QSizeF(1000, 460);
    QTest::newRow("small, letterboxed") << QSizeF(640, 400);
    QTest::newRow("wide, pillarboxed") << QSizeF(1900, 620);
}

void TestFrontPanel::geometryHitsEachControlAtItsCentre()
{
    QFETCH(QSizeF, widgetSize);
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        const QRectF rect = PanelGeometry::controlRect(widgetSize, n);
        // controlAt returns -1 where no control lies.
        QCOMPARE(PanelGeometry::controlAt(widgetSize, rect.center()), n);
        // Just outside the left edge of a control is no control at all.
        QCOMPARE(PanelGeometry::controlAt(widgetSize, QPointF(rect.left() - 1, rect.center().y())),
                 -1);
    }
    // Both window corners lie outside every control at all three sizes.
    QCOMPARE(PanelGeometry::controlAt(widgetSize, QPointF(0, 0)), -1);
    QCOMPARE(PanelGeometry::controlAt(widgetSize,
                                      QPointF(widgetSize.width() - 1, widgetSize.height() - 1)),
             -1);
    // Page buttons and page labels are not controls, so their centres hit nothing.
    for (int item = 0; item < PanelGeometry::PageItemCount; ++item) {
        const QRectF rect =
            PanelGeometry::pageItemRect(widgetSize, static_cast<PanelGeometry::PageItem>(item));
        QCOMPARE(PanelGeometry::controlAt(widgetSize, rect.center()), -1);
    }
}

void TestFrontPanel::geometryKeepsThePanelInsideAndApart_data()
{
    // Reuses the same three window sizes.
    geometryHitsEachControlAtItsCentre_data();
}

void TestFrontPanel::geometryKeepsThePanelInsideAndApart()
{
    QFETCH(QSizeF, widgetSize);
    // Every control, every label and every page item must lie inside the window and overlap none
    // of the others.
    const QRectF widget(QPointF(0, 0), widgetSize);
    QVector<QRectF> rects;
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        rects << PanelGeometry::controlRect(widgetSize, n)
              << PanelGeometry::labelRect(widgetSize, n);
    }
    for (int item = 0; item < PanelGeometry::PageItemCount; ++item)
        rects << PanelGeometry::pageItemRect(widgetSize,
                                             static_cast<PanelGeometry::PageItem>(item));

    // Each pair is compared once: N rectangles give N(N-1)/2 checks, e.g. 10 rectangles give 45.
    for (int i = 0; i < rects.size(); ++i) {
        QVERIFY(!rects[i].isEmpty());
        QVERIFY2(widget.contains(rects[i]), qPrintable(QStringLiteral("rect %1").arg(i)));
        for (int j = i + 1; j < rects.size(); ++j)
            QVERIFY2(!rects[i].intersects(rects[j]),
                     qPrintable(QStringLiteral("rects %1 and %2 overlap").arg(i).arg(j)));
    }

    // The panel scales uniformly: the same control is larger in a larger
    // window and keeps its shape.
    const QRectF small = PanelGeometry::controlRect(widgetSize, 12);
    // Doubling both window sides must double the control's width and keep its width-to-height
    // ratio, for the letterboxed and pillarboxed sizes too; qFuzzyCompare is relative, which suits
    // these nonzero sizes.
    const QRectF large = PanelGeometry::controlRect(widgetSize * 2, 12);
    QVERIFY(qFuzzyCompare(large.width(), small.width() * 2));
    QVERIFY(qFuzzyCompare(large.width() / large.height(), small.width() / small.height()));
}

void TestFrontPanel::pageButtonsReportTheirAction_data()
{
    QTest::addColumn<QString>("action");
    // Each action is both the button's object name and the text the signal carries.
    for (const char *action :
         {"firstPageButtonPressed", "prevPageButtonPressed", "nextPageButtonPressed",
          "lastPageButtonPressed", "newPageButtonPressed", "deletePageButtonPressed",
          "clearAllPagesButtonPressed", "vxMovePage_First", "vxMovePage_Prev", "vxMovePage_Next",
          "vxMovePage_Last"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

void TestFrontPanel::pageButtonsReportTheirAction()
{
    QFETCH(QString, action);

    FrontPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *button = panel.findChild<QAbstractButton *>(action);
    QVERIFY2(button, qPrintable(action));
    // Every page button has both a tooltip and visible text.
    QVERIFY(!button->toolTip().isEmpty());
    QVERIFY(!button->text().isEmpty());

    QSignalSpy spy(&panel, &FrontPanel::pageActionTriggered);
    // One mouse click and one Space press must each emit the action once, in that order.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), action);
    QCOMPARE(spy.at(1).at(0).toString(), action);
}

QTEST_MAIN(TestFrontPanel)
#include "tst_frontpanel.moc"
