#include "ui/PanelColours.h"

#include <QPalette>
#include <QVariant>

#include <algorithm>

namespace {

// Keeps an accent bright enough to read on the charcoal body whatever the
// desktop's highlight colour is.
QColor readableOnDark(QColor colour)
{
    if (colour.lightness() < 120)
        colour = colour.lighter(150);
    if (colour.hsvSaturation() < 40) // a grey highlight: fall back to a cool blue
        colour = QColor(0x4d, 0xa3, 0xff);
    return colour;
}

bool isOnPaper(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->property(PanelColours::PaperProperty).toBool())
            return true;
    return false;
}

} // namespace

PanelColours PanelColours::forPaper()
{
    // Black ink on white paper: what carries a parameter reads dark, what
    // carries nothing reads grey, and nothing depends on colour.
    PanelColours c;
    c.window = Qt::white;
    c.bodyTop = Qt::white;
    c.bodyBottom = Qt::white;
    c.bevelLight = QColor(0, 0, 0, 90);
    c.bevelDark = QColor(0, 0, 0, 160);
    c.recess = QColor(0xf3, 0xf3, 0xf3);
    c.strip = Qt::white;
    c.caption = QColor(0x30, 0x30, 0x30);
    c.labelText = Qt::black;
    c.dimmedText = QColor(0x90, 0x90, 0x90);
    c.capTop = QColor(0xf4, 0xf4, 0xf4);
    c.capBottom = QColor(0xc4, 0xc4, 0xc4);
    c.pointer = Qt::black;
    c.accent = QColor(0x20, 0x20, 0x20);
    c.focus = Qt::transparent;
    c.hover = Qt::transparent;
    c.ledOn = QColor(0x20, 0x20, 0x20);
    c.ledOff = Qt::white;
    c.displayBack = Qt::white;
    c.displayText = Qt::black;
    c.warning = Qt::black;
    c.paper = true;
    return c;
}

PanelColours PanelColours::forWidget(const QWidget *widget)
{
    if (isOnPaper(widget))
        return forPaper();
    const QPalette palette = widget ? widget->palette() : QPalette();
    const QColor accent = readableOnDark(palette.color(QPalette::Active, QPalette::Highlight));

    PanelColours c;
    c.window = palette.color(QPalette::Window);
    c.bodyTop = QColor(0x3a, 0x3c, 0x41);
    c.bodyBottom = QColor(0x24, 0x25, 0x29);
    c.bevelLight = QColor(255, 255, 255, 46);
    c.bevelDark = QColor(0, 0, 0, 140);
    c.recess = QColor(0x1b, 0x1c, 0x1f, 200);
    c.strip = QColor(0x12, 0x13, 0x15, 220);
    c.caption = QColor(0xa9, 0xae, 0xb8);
    c.labelText = QColor(0xee, 0xef, 0xf1);
    c.dimmedText = QColor(0x7b, 0x7f, 0x87);
    c.capTop = QColor(0x5d, 0x60, 0x66);
    c.capBottom = QColor(0x26, 0x27, 0x2b);
    c.pointer = QColor(0xf5, 0xf5, 0xf5);
    c.accent = accent;
    // The focus ring must show on the charcoal body and beside a lit ring of
    // the accent itself, whatever the desktop's highlight: the accent's hue,
    // always pale.
    c.focus = QColor::fromHsl(accent.hslHue(), std::min(accent.hslSaturation(), 200), 215);
    c.hover = QColor(255, 255, 255, 34);
    c.ledOn = QColor(0x4c, 0xff, 0x7a);
    c.ledOff = QColor(0x1f, 0x3a, 0x27);
    c.displayBack = QColor(0x0c, 0x1a, 0x1f);
    c.displayText = QColor(0x8c, 0xf3, 0xe6);
    c.warning = QColor(0xff, 0xb3, 0x3b);
    return c;
}
