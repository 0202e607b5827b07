#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where everything on the drawn Corvessa front panel sits. The panel is laid
// out once on a fixed design canvas (CanvasWidth x CanvasHeight logical units)
// and scaled uniformly into the widget, keeping its aspect ratio and centred,
// so it grows and shrinks with the window. Every function here is pure: the
// widget positions its children from these rects and hit-testing uses the
// same rects, so neither needs a painter.
namespace PanelGeometry {

constexpr qreal CanvasWidth = 1000.0;
constexpr qreal CanvasHeight = 460.0;

// The strips and groups the panel draws behind the controls.
enum class Section {
    Body,         // the whole controller body
    Brand,        // maker and model name, top left
    Display,      // the page display (page texts, page-limit warning)
    Encoders,     // the eight encoders
    Buttons,      // the four push buttons
    ChannelStrip, // pan knobs, LED buttons and faders 1-8
    Master,       // fader 9 and the faders-locked warning
    PageBar,      // the page buttons
};

// Captions printed on the panel, each with the rect it is centred in.
enum class Caption { Encoders, Buttons, Pan, Leds, Faders, Master, MovePage };

// The page bar: the page texts in the display and the page buttons.
enum class PageItem {
    PageText,            // lab_PageCurrentlyDisplayed
    TotalPages,          // labTotalPagesIndicator
    PageLimitWarning,    // pageLimitWarning
    FadersLockedWarning, // fadersLockedWarning, in the master section
    FirstPage,
    PrevPage,
    NextPage,
    LastPage,
    NewPage,
    DeletePage,
    ClearAllPages,
    MoveFirst,
    MovePrev,
    MoveNext,
    MoveLast,
};
constexpr int PageItemCount = static_cast<int>(PageItem::MoveLast) + 1;

// Design units -> widget pixels.
qreal scale(QSizeF widgetSize);
// The design canvas as it lands in the widget (centred, aspect kept).
QRectF canvasRect(QSizeF widgetSize);
QRectF toWidget(QSizeF widgetSize, const QRectF &designRect);

// Rects in design units (on the canvas).
QRectF designSectionRect(Section section);
QRectF designCaptionRect(Caption caption);
QRectF designControlRect(int controlNumber);
QRectF designLabelRect(int controlNumber);
QRectF designPageItemRect(PageItem item);

// The same rects in widget pixels for a widget of `widgetSize`.
QRectF sectionRect(QSizeF widgetSize, Section section);
QRectF captionRect(QSizeF widgetSize, Caption caption);
QRectF controlRect(QSizeF widgetSize, int controlNumber);
QRectF labelRect(QSizeF widgetSize, int controlNumber);
QRectF pageItemRect(QSizeF widgetSize, PageItem item);

// The control under `point` (widget pixels), or -1 over no control.
int controlAt(QSizeF widgetSize, QPointF point);

// Pixel size of a font that is `designPixels` tall at design scale, never
// smaller than `minimumPixels` so text stays readable in a small window.
int fontPixelSize(QSizeF widgetSize, qreal designPixels, int minimumPixels = 8);

} // namespace PanelGeometry
