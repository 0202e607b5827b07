/*
 * Maps every part of the drawn panel to a rectangle on a fixed 1000 x 460 design canvas, then
 * converts those rectangles into widget pixels. The design functions build canvas rects from the
 * constants below, and for controls also from the control table's kind and number within its
 * family. The widget-level functions pass each rect through toWidget, which applies one uniform
 * scale and the offset that centres the canvas. controlAt works the other way: it turns a widget
 * point back into design units and tests it against the same control rects. No state is kept, so
 * each result depends only on the widget size and the argument.
 */
#include "ui/PanelGeometry.h"

#include "ui/ControlTable.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace PanelGeometry {

namespace {

// The channel strip runs in eight columns; the encoders sit in the same
// columns above it, as on the hardware, so encoder 3, pan knob 3 and fader 3
// line up.
constexpr qreal LegendLeft = 14.0;
constexpr qreal LegendWidth = 64.0;
// Column c (0-based) starts at ColumnLeft + c * ColumnWidth, so the eight columns end at 80 + 8 *
// 90 = 800, inside the sections that span 12 to 806.
constexpr qreal ColumnLeft = 80.0;
constexpr qreal ColumnWidth = 90.0;
// 812 + 176 / 2 = 900, so fader 9 sits at the centre of the master section.
constexpr qreal MasterCentre = 900.0;
constexpr qreal LabelWidth = 84.0;
constexpr qreal LabelHeight = 15.0;

// Vertical bands of the rows.
constexpr qreal EncoderCentreY = 95.0;
// An encoder spans 95 ± 33 = 62 to 128, so its label at 130 starts just below it.
constexpr qreal EncoderSize = 66.0;
constexpr qreal EncoderLabelTop = 130.0;
// The pan knob spans 162 to 202 and its label starts at 203; the LED button spans 221 to 251 and
// its label starts at 252.
constexpr qreal PanCentreY = 182.0;
constexpr qreal PanSize = 40.0;
constexpr qreal PanLabelTop = 203.0;
constexpr qreal LedCentreY = 236.0;
constexpr qreal LedWidth = 44.0;
constexpr qreal LedHeight = 30.0;
constexpr qreal LedLabelTop = 252.0;
// The fader spans 270 to 394 and its label starts at 396.
constexpr qreal FaderTop = 270.0;
constexpr qreal FaderWidth = 44.0;
constexpr qreal FaderHeight = 124.0;
constexpr qreal FaderLabelTop = 396.0;

// The four push buttons: a 2 x 2 grid to the right of the encoders.
constexpr qreal ButtonGridLeft = 812.0;
// Two 88-wide cells fill the 176-wide button section (812 to 988), and each 68-wide key leaves 10
// units on either side.
constexpr qreal ButtonCellWidth = 88.0;
constexpr qreal ButtonWidth = 68.0;
constexpr qreal ButtonHeight = 22.0;
// Row 0 keys span 74 to 96 and their labels 97 to 112, so the second row starts right after at
// 113.
constexpr qreal ButtonRowTop[2] = {74.0, 113.0};

qreal columnCentre(int column)
{
    // Takes a 0-based column, so callers pass the family number minus one; for example, column 2
    // gives 80 + 90 * 2.5 = 305.
    return ColumnLeft + ColumnWidth * (column + 0.5);
}

QRectF centredRect(qreal cx, qreal cy, qreal w, qreal h)
{
    return QRectF(cx - w / 2.0, cy - h / 2.0, w, h);
}

QRectF labelUnder(qreal cx, qreal top, qreal width = LabelWidth)
{
    // Only the top edge is given, because labels hang below their control; the label is centred on
    // cx with a fixed height.
    return QRectF(cx - width / 2.0, top, width, LabelHeight);
}

const PanelControl *controlOrNull(int controlNumber)
{
    // Out-of-range numbers give nullptr, so the design functions return an empty rect instead of
    // indexing past the table.
    if (controlNumber < 0 || controlNumber >= ControlTable::ControlCount)
        return nullptr;
    return &ControlTable::controls().at(controlNumber);
}

// Fader 9 is the master fader in its own section; faders 1-8 head the
// channel columns.
qreal faderCentre(int numberInFamily)
{
    // Fader 3 gives columnCentre(2) = 305, the same x as encoder 3, while fader 9 gives 900.
    return numberInFamily <= 8 ? columnCentre(numberInFamily - 1) : MasterCentre;
}

qreal buttonCentreX(int numberInFamily)
{
    // Buttons 1 and 3 land in the left cell at 812 + 44 = 856, and buttons 2 and 4 in the right
    // cell at 812 + 132 = 944.
    return ButtonGridLeft + ButtonCellWidth * (((numberInFamily - 1) % 2) + 0.5);
}

qreal buttonTop(int numberInFamily)
{
    // (n - 1) / 2 puts buttons 1 and 2 in the top row and buttons 3 and 4 in the second.
    return ButtonRowTop[(numberInFamily - 1) / 2];
}

} // namespace

qreal scale(QSizeF widgetSize)
{
    // An empty or negative widget size gives scale 0, which controlAt treats as no hit.
    if (widgetSize.width() <= 0 || widgetSize.height() <= 0)
        return 0.0;
    // The smaller ratio keeps the aspect ratio; a 2000 x 600 widget gives min(2.0, 1.304) ≈ 1.304,
    // so the height fills the widget and the sides are left blank.
    return std::min(widgetSize.width() / CanvasWidth, widgetSize.height() / CanvasHeight);
}

QRectF canvasRect(QSizeF widgetSize)
{
    const qreal s = scale(widgetSize);
    const QSizeF scaled(CanvasWidth * s, CanvasHeight * s);
    // For 2000 x 600 the scaled canvas is about 1304 x 600, so it is placed at x = (2000 - 1304) /
    // 2 = 348, y = 0.
    return QRectF(QPointF((widgetSize.width() - scaled.width()) / 2.0,
                          (widgetSize.height() - scaled.height()) / 2.0),
                  scaled);
}

QRectF toWidget(QSizeF widgetSize, const QRectF &designRect)
{
    // An empty rect, such as one for an unknown control, stays empty instead of becoming a point
    // at the canvas origin.
    if (designRect.isNull())
        return QRectF();
    const qreal s = scale(widgetSize);
    const QPointF origin = canvasRect(widgetSize).topLeft();
    // Design (80, 270) at scale 1.304 with offset (348, 0) lands near (452.3, 352).
    return QRectF(origin.x() + designRect.x() * s, origin.y() + designRect.y() * s,
                  designRect.width() * s, designRect.height() * s);
}

QRectF designSectionRect(Section section)
{
    switch (section) {
    case Section::Body:
        // The body leaves a 4-unit margin on every side of the 1000 x 460 canvas.
        return QRectF(4, 4, 992, 452);
    case Section::Brand:
        return QRectF(12, 10, 220, 44);
    case Section::Display:
        return QRectF(240, 10, 748, 44);
    case Section::Encoders:
        return QRectF(12, 58, 794, 94);
    case Section::Buttons:
        return QRectF(812, 58, 176, 94);
    case Section::ChannelStrip:
        return QRectF(12, 156, 794, 258);
    case Section::Master:
        return QRectF(812, 156, 176, 258);
    case Section::PageBar:
        return QRectF(12, 418, 976, 34);
    }
    // A Section value outside the enumerators falls through to an empty rect.
    return QRectF();
}

QRectF designCaptionRect(Caption caption)
{
    switch (caption) {
    case Caption::Encoders:
        // The row legends share the left margin from 14 to 78, level with their row and just left
        // of column 0 at 80.
        return QRectF(LegendLeft, EncoderCentreY - EncoderSize / 2, LegendWidth, EncoderSize);
    case Caption::Buttons:
        return QRectF(ButtonGridLeft, 60, 2 * ButtonCellWidth, 12);
    case Caption::Pan:
        return QRectF(LegendLeft, PanCentreY - PanSize / 2, LegendWidth, PanSize);
    case Caption::Leds:
        return QRectF(LegendLeft, LedCentreY - LedHeight / 2, LegendWidth, LedHeight);
    case Caption::Faders:
        return QRectF(LegendLeft, FaderTop, LegendWidth, FaderHeight);
    case Caption::Master:
        // Sits in the 16 units just above fader 9's top at 270.
        return QRectF(ButtonGridLeft, FaderTop - 16, 2 * ButtonCellWidth, 14);
    case Caption::MovePage:
        return QRectF(552, 421, 146, 28);
    }
    return QRectF();
}

QRectF designControlRect(int controlNumber)
{
    const PanelControl *control = controlOrNull(controlNumber);
    if (!control)
        return QRectF();
    const int n = control->numberInFamily;
    // Position comes from kind and number within the family, not from the control's index in the
    // table.
    switch (control->kind) {
    case ControlKind::Encoder:
        return centredRect(columnCentre(n - 1), EncoderCentreY, EncoderSize, EncoderSize);
    case ControlKind::Button:
        return QRectF(buttonCentreX(n) - ButtonWidth / 2, buttonTop(n), ButtonWidth, ButtonHeight);
    case ControlKind::Fader:
        return QRectF(faderCentre(n) - FaderWidth / 2, FaderTop, FaderWidth, FaderHeight);
    case ControlKind::PanKnob:
        return centredRect(columnCentre(n - 1), PanCentreY, PanSize, PanSize);
    case ControlKind::LedButton:
        return centredRect(columnCentre(n - 1), LedCentreY, LedWidth, LedHeight);
    }
    return QRectF();
}

QRectF designLabelRect(int controlNumber)
{
    const PanelControl *control = controlOrNull(controlNumber);
    if (!control)
        return QRectF();
    const int n = control->numberInFamily;
    switch (control->kind) {
    case ControlKind::Encoder:
        return labelUnder(columnCentre(n - 1), EncoderLabelTop);
    case ControlKind::Button:
        // The label is 1 unit under the key and 82 wide, so labels in neighbouring 88-wide cells
        // keep 6 units apart.
        return labelUnder(buttonCentreX(n), buttonTop(n) + ButtonHeight + 1, ButtonCellWidth - 6);
    case ControlKind::Fader:
        return labelUnder(faderCentre(n), FaderLabelTop);
    case ControlKind::PanKnob:
        return labelUnder(columnCentre(n - 1), PanLabelTop);
    case ControlKind::LedButton:
        return labelUnder(columnCentre(n - 1), LedLabelTop);
    }
    return QRectF();
}

QRectF designPageItemRect(PageItem item)
{
    // All page keys share this band, which lies inside the page bar's 418 to 452.
    constexpr qreal top = 421.0;
    constexpr qreal h = 28.0;
    switch (item) {
    case PageItem::PageText:
        // The display items use y 12 to 52, inside the display section (10 to 54); the
        // faders-locked warning lies inside the master section.
        return QRectF(252, 12, 250, 40);
    case PageItem::TotalPages:
        return QRectF(504, 12, 100, 40);
    case PageItem::PageLimitWarning:
        return QRectF(612, 12, 368, 40);
    case PageItem::FadersLockedWarning:
        return QRectF(822, 166, 156, 80);
    case PageItem::FirstPage:
        return QRectF(20, top, 36, h);
    case PageItem::PrevPage:
        return QRectF(60, top, 76, h);
    case PageItem::NextPage:
        return QRectF(140, top, 76, h);
    case PageItem::LastPage:
        return QRectF(220, top, 36, h);
    case PageItem::NewPage:
        return QRectF(276, top, 84, h);
    case PageItem::DeletePage:
        return QRectF(364, top, 96, h);
    case PageItem::ClearAllPages:
        return QRectF(464, top, 80, h);
    case PageItem::MoveFirst:
        return QRectF(702, top, 72, h);
    case PageItem::MovePrev:
        return QRectF(778, top, 64, h);
    case PageItem::MoveNext:
        return QRectF(846, top, 64, h);
    case PageItem::MoveLast:
        return QRectF(914, top, 68, h);
    }
    return QRectF();
}

QRectF sectionRect(QSizeF widgetSize, Section section)
{
    // Each widget-level function is its design function passed through toWidget.
    return toWidget(widgetSize, designSectionRect(section));
}

QRectF captionRect(QSizeF widgetSize, Caption caption)
{
    return toWidget(widgetSize, designCaptionRect(caption));
}

QRectF controlRect(QSizeF widgetSize, int controlNumber)
{
    return toWidget(widgetSize, designControlRect(controlNumber));
}

QRectF labelRect(QSizeF widgetSize, int controlNumber)
{
    return toWidget(widgetSize, designLabelRect(controlNumber));
}

QRectF pageItemRect(QSizeF widgetSize, PageItem item)
{
    return toWidget(widgetSize, designPageItemRect(item));
}

int controlAt(QSizeF widgetSize, QPointF point)
{
    const qreal s = scale(widgetSize);
    // With a zero scale the reverse mapping below would divide by zero.
    if (s <= 0)
        return -1;
    // Hit-test in design units so the answer cannot drift from the layout.
    const QPointF origin = canvasRect(widgetSize).topLeft();
    // Inverts toWidget; for example, (452.3, 352) at scale 1.304 with offset (348, 0) gives about
    // (80, 270), the top-left of fader 1.
    const QPointF design((point.x() - origin.x()) / s, (point.y() - origin.y()) / s);
    // Only control bodies are tested, not labels, and the first hit in table order wins.
    for (int n = 0; n < ControlTable::ControlCount; ++n)
        if (designControlRect(n).contains(design))
            return n;
    return -1;
}

int fontPixelSize(QSizeF widgetSize, qreal designPixels, int minimumPixels)
{
    // Rounds, then clamps; 12 design pixels at scale 0.5 gives 6, which is raised to the default
    // minimum of 8, and a zero scale always yields the minimum.
    return std::max(minimumPixels, static_cast<int>(std::lround(designPixels * scale(widgetSize))));
}

} // namespace PanelGeometry
