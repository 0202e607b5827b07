#include "model/ControllerLayout.h"
#include "model/PanelContent.h"
#include "ui/ControlTable.h"
#include "ui/ElidedLabel.h"
#include "ui/FrontPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

const QString LongName =
    QStringLiteral("Filter Envelope Velocity Sensitivity Amount (Oscillator Two)");

// A page where every control carries a short name on its own slot.
PanelContent namedContent()
{
    PanelContent content;
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        content.labelText[n] = QStringLiteral("P%1").arg(n);
        content.slot[n] = 100 + n;
    }
    return content;
}

ElidedLabel *labelOf(const FrontPanel &panel, int controlNumber)
{
    return panel.findChild<ElidedLabel *>(ControlTable::controls().at(controlNumber).label);
}

QAbstractButton *controlOf(const FrontPanel &panel, int controlNumber)
{
    return panel.findChild<QAbstractButton *>(ControlTable::controls().at(controlNumber).handler);
}

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
               0.0722 * channel(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How strongly focus shows along a line from the centre of the images to
// their edge, in `direction`: the greatest contrast between the same pixel
// with and without focus.
double focusContrast(const QImage &without, const QImage &with, QPoint direction)
{
    double best = 1.0;
    QPoint point(without.width() / 2, without.height() / 2);
    for (; without.rect().contains(point); point += direction)
        best = std::max(best, contrast(without.pixel(point), with.pixel(point)));
    return best;
}

} // namespace

// What the panel tells a screen reader, and how it shows keyboard focus.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void controlsSayWhatTheyCarry_data();
    void controlsSayWhatTheyCarry();
    void focusShowsOnTheDarkPanel_data();
    void focusShowsOnTheDarkPanel();
};

void TestAccessibility::controlsSayWhatTheyCarry_data()
{
    QTest::addColumn<PluginMode>("mode");
    QTest::addColumn<int>("controlNumber");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("name"); // accessible name
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("a parameter on a fader") << PluginMode::Instrument << 14 << 14 << "Master Volume"
                                            << "Fader 3, slot 14: Master Volume"
                                            << "Fader 3 \u2014 slot 14: Master Volume";
    QTest::newRow("a long name in full")
        << PluginMode::Instrument << 0 << 37 << LongName << "Encoder 1, slot 37: " + LongName
        << "Encoder 1 \u2014 slot 37: " + LongName;
    QTest::newRow("an empty slot") << PluginMode::Instrument << 33 << 33 << "-"
                                   << "LED button 5, slot 33: empty"
                                   << "LED button 5 \u2014 slot 33: -";
    QTest::newRow("no slot on this page") << PluginMode::Instrument << 1 << -1 << "-"
                                          << "Encoder 2, no slot on this page"
                                          << "Encoder 2 \u2014 no slot on this page";
    QTest::newRow("a control the mode does not page")
        << PluginMode::InsertEffect << 14 << 14 << "Master Volume"
        << "Fader 3, unavailable in Insert/Effect mode"
        << "Fader 3 \u2014 unavailable in Insert/Effect mode";
}

void TestAccessibility::controlsSayWhatTheyCarry()
{
    QFETCH(PluginMode, mode);
    QFETCH(int, controlNumber);
    QFETCH(int, slot);
    QFETCH(QString, parameter);
    QFETCH(QString, name);
    QFETCH(QString, toolTip);

    PanelContent content = namedContent();
    content.labelText[controlNumber] = parameter;
    content.slot[controlNumber] = slot;
    FrontPanel panel;
    panel.setContent(content, mode);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QAbstractButton *control = controlOf(panel, controlNumber);
    QCOMPARE(control->toolTip(), toolTip);
    // What a screen reader is told, through Qt's accessibility interface.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), name);
    QVERIFY(!reader->text(QAccessible::Description).isEmpty());
    QVERIFY(reader->role() == QAccessible::Button);
    QCOMPARE(labelOf(panel, controlNumber)->accessibleName(), parameter);

    // Every control says which it is and what it carries.
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        QAccessibleInterface *other = QAccessible::queryAccessibleInterface(controlOf(panel, n));
        QVERIFY(other->text(QAccessible::Name)
                    .startsWith(ControllerLayout::controlName(n) + QStringLiteral(", ")));
        QVERIFY(!other->text(QAccessible::Description).isEmpty());
    }
}

void TestAccessibility::focusShowsOnTheDarkPanel_data()
{
    QTest::addColumn<QColor>("highlight"); // the desktop's highlight colour
    QTest::addColumn<int>("controlNumber");
    QTest::addColumn<PluginMode>("mode");
    const std::pair<const char *, QColor> highlights[] = {
        {"blue", QColor(0x30, 0x8c, 0xc6)},        {"dark red", QColor(0x40, 0x00, 0x00)},
        {"navy", QColor(0x00, 0x00, 0x80)},        {"grey", QColor(0x80, 0x80, 0x80)},
        {"pale yellow", QColor(0xff, 0xf0, 0xa0)},
    };
    for (const auto &[name, colour] : highlights) {
        const QByteArray tag(name);
        QTest::newRow(tag + ", lit encoder") << colour << 0 << PluginMode::Instrument;
        QTest::newRow(tag + ", dimmed fader") << colour << 12 << PluginMode::InsertEffect;
        QTest::newRow(tag + ", LED button") << colour << 29 << PluginMode::Instrument;
        QTest::newRow(tag + ", pan knob") << colour << 21 << PluginMode::Instrument;
    }
}

void TestAccessibility::focusShowsOnTheDarkPanel()
{
    QFETCH(QColor, highlight);
    QFETCH(int, controlNumber);
    QFETCH(PluginMode, mode);

    FrontPanel panel;
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Highlight, highlight);
    panel.setPalette(palette);
    panel.resize(1000, 460);
    panel.setContent(namedContent(), mode);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QAbstractButton *control = controlOf(panel, controlNumber);
    // The window gives its first control focus: start elsewhere.
    controlOf(panel, 36)->setFocus(Qt::TabFocusReason);
    QVERIFY(!control->hasFocus());
    const QImage without = panel.grab(control->geometry()).toImage();
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    const QImage with = panel.grab(control->geometry()).toImage();

    // The ring stands out from what is under it (WCAG's 3:1 for parts of a
    // control) all round: looked at to both sides, below and above to either
    // side. (Straight up, and down to either side, an encoder's scale marks
    // meet the ring.)
    for (const QPoint direction :
         {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(1, -1), QPoint(-1, -1)}) {
        const double shown = focusContrast(without, with, direction);
        QVERIFY2(shown >= 3.0, qPrintable(QStringLiteral("contrast %1 towards (%2, %3)")
                                              .arg(shown)
                                              .arg(direction.x())
                                              .arg(direction.y())));
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
