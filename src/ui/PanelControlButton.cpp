/*
 * Paints each front-panel control as the hardware part its kind names and keeps the small state
 * (dimmed, lit, hovered, drop target) that changes the drawing. paintEvent insets the widget by a
 * margin, hands that area to one kind-specific painter, then draws hover, drop-target and focus
 * outlines in the margin band over the whole widget. Every painter asks PanelColours::forWidget
 * for its colours on each paint, so a widget under a parent carrying the paper property prints
 * black on white with no extra state here. The geometry helpers share Qt's angle convention, with
 * the y axis flipped to screen coordinates.
 */
#include "ui/PanelControlButton.h"

#include "ui/PanelKeys.h"

#include "ui/PanelColours.h"

#include <QConicalGradient>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <QtMath>

#include <algorithm>

namespace {

// Opacity of a control that carries nothing in the current mode: faint
// enough to read as "off" at a glance, solid enough to still find it.
constexpr qreal DimmedOpacity = 0.32;

// Encoder and pan rings sweep 270 degrees, from 7:30 round to 4:30, as on
// the hardware. Angles are Qt's: degrees counter-clockwise from 3 o'clock.
constexpr qreal RingStart = 225.0;
// Negative spans run clockwise: from 225 degrees round 270 degrees ends at -45, which is 315
// degrees, the 4:30 position.
constexpr qreal RingSpan = -270.0;
// At rest every knob points straight up (the centre detent).
constexpr qreal PointerAngle = 90.0;

// Turns an angle and radius into a point; the sine is negated because screen y grows downward, so
// 90 degrees gives a point straight above the centre.
QPointF polar(QPointF centre, qreal radius, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

QRectF circle(QPointF centre, qreal radius)
{
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

// QPainter::drawArc takes sixteenths of a degree, hence the factor: the full ring 225, -270
// becomes 3600, -4320.
void drawArc(QPainter &painter, QPointF centre, qreal radius, qreal start, qreal span)
{
    painter.drawArc(circle(centre, radius), qRound(start * 16), qRound(span * 16));
}

// Knobs get circular hover, drop and focus outlines; all other kinds get rounded rectangles.
bool isRound(ControlKind kind)
{
    return kind == ControlKind::Encoder || kind == ControlKind::PanKnob;
}

} // namespace

PanelControlButton::PanelControlButton(const PanelControl &control, QWidget *parent)
    : QAbstractButton(parent), m_controlNumber(control.controlNumber), m_kind(control.kind)
{
    setObjectName(control.handler);
    // StrongFocus lets both Tab and a click give the control keyboard focus, which
    // paintHoverAndFocus shows as a ring.
    setFocusPolicy(Qt::StrongFocus);
    // Without WA_Hover the widget gets no enter and leave events, so the hover wash would never
    // appear.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(ControllerLayout::controlName(control.controlNumber));
}

void PanelControlButton::setDimmed(bool dimmed)
{
    // Unchanged values return early so that no repaint is queued; PanelDragDrop::highlight sets
    // the drop target on every control on each drag move, and only the ones that change repaint.
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

void PanelControlButton::setLit(bool lit)
{
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
}

void PanelControlButton::setDropTarget(bool target)
{
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    update();
}

void PanelControlButton::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return click like Space does; auto-repeat is ignored so a held key clicks once,
    // and the event is accepted either way so it stops here.
    if (isEnterKey(event)) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PanelControlButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PanelControlButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PanelControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leave room for the focus ring around the part.
    const qreal margin = std::max<qreal>(2.0, std::min(width(), height()) * 0.04);
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);

    // The dimming opacity stays inside save and restore so the hover, drop and focus outlines
    // drawn afterwards keep full strength on a dimmed control.
    painter.save();
    if (m_dimmed)
        painter.setOpacity(DimmedOpacity);
    switch (m_kind) {
    case ControlKind::Encoder:
        paintEncoder(painter, area);
        break;
    case ControlKind::Button:
        paintPushButton(painter, area);
        break;
    case ControlKind::Fader:
        paintFader(painter, area);
        break;
    case ControlKind::PanKnob:
        paintPanKnob(painter, area);
        break;
    case ControlKind::LedButton:
        paintLedButton(painter, area);
        break;
    }
    painter.restore();
    paintHoverAndFocus(painter);
}

void PanelControlButton::paintKnob(QPainter &painter, QPointF centre, qreal radius,
                                   bool withGrip) const
{
    // A pressed knob darkens its highlights instead of moving, unlike the buttons and fader cap.
    const PanelColours c = PanelColours::forWidget(this);
    const bool down = isDown();

    // Drop shadow under the knob.
    QRadialGradient shadow(centre + QPointF(0, radius * 0.12), radius * 1.18);
    shadow.setColorAt(0.75, QColor(0, 0, 0, 150));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // The shadow is offset downward by 12 percent of the radius so the knob looks lit from above.
    painter.drawEllipse(circle(centre + QPointF(0, radius * 0.12), radius * 1.18));

    // Knurled skirt: brushed like turned aluminium.
    QConicalGradient skirt(centre, 45);
    const QColor hi = down ? c.capTop.darker(115) : c.capTop.lighter(120);
    // Alternating bright and shaded stops around the conical gradient give two bright and two dark
    // quadrants, starting at 45 degrees.
    skirt.setColorAt(0.0, hi);
    skirt.setColorAt(0.25, c.capBottom);
    skirt.setColorAt(0.5, hi.darker(110));
    skirt.setColorAt(0.75, c.capBottom);
    skirt.setColorAt(1.0, hi);
    painter.setBrush(skirt);
    painter.setPen(QPen(QColor(0, 0, 0, 200), std::max<qreal>(1.0, radius * 0.04)));
    painter.drawEllipse(circle(centre, radius));

    if (withGrip) {
        painter.setPen(QPen(QColor(0, 0, 0, 110), std::max<qreal>(0.8, radius * 0.035)));
        // Thirty-six ridges, one every 10 degrees, running from 80 to 97 percent of the radius.
        for (int i = 0; i < 36; ++i) {
            const qreal a = i * 10.0;
            painter.drawLine(polar(centre, radius * 0.80, a), polar(centre, radius * 0.97, a));
        }
    }

    // Top cap, lit from the upper left.
    const qreal capRadius = radius * (withGrip ? 0.76 : 0.84);
    QRadialGradient cap(centre + QPointF(-capRadius * 0.35, -capRadius * 0.45), capRadius * 1.5);
    cap.setColorAt(0.0, down ? c.capTop : c.capTop.lighter(135));
    cap.setColorAt(0.6, c.capTop.darker(115));
    cap.setColorAt(1.0, c.capBottom);
    painter.setBrush(cap);
    painter.setPen(QPen(QColor(255, 255, 255, 40), std::max<qreal>(0.8, radius * 0.03)));
    painter.drawEllipse(circle(centre, capRadius));

    // Pointer line.
    QPen pointer(c.pointer, std::max<qreal>(1.2, radius * 0.11), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pointer);
    // The pointer is always drawn at the centre detent; the knob shows no value.
    painter.drawLine(polar(centre, radius * 0.25, PointerAngle),
                     polar(centre, radius * 0.90, PointerAngle));
}

void PanelControlButton::paintEncoder(QPainter &painter, const QRectF &area) const
{
    const PanelColours c = PanelColours::forWidget(this);
    const qreal side = std::min(area.width(), area.height());
    const QPointF centre = area.center();
    // The ring sits at 0.44 of the side, outside the knob drawn at 0.33, so the groove and the lit
    // sweep show around the skirt.
    const qreal ringRadius = side * 0.44;
    const qreal ringWidth = std::max<qreal>(1.5, side * 0.07);

    // Outer value ring: a dark groove, lit up to the pointer in the accent
    // colour when the encoder carries a parameter.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x0d, 0x0e, 0x10), ringWidth, Qt::SolidLine, Qt::FlatCap));
    drawArc(painter, centre, ringRadius, RingStart, RingSpan);
    if (m_lit) {
        QColor glow = c.accent;
        glow.setAlpha(70);
        painter.setPen(QPen(glow, ringWidth * 2.0, Qt::SolidLine, Qt::FlatCap));
        // The lit sweep runs from the start at 225 degrees over a span of 90 minus 225, that is
        // 135 degrees clockwise, stopping straight up where the pointer is. A wide translucent
        // pass makes a glow and a narrower solid pass draws the ring itself.
        drawArc(painter, centre, ringRadius, RingStart, PointerAngle - RingStart);
        painter.setPen(QPen(c.accent, ringWidth * 0.7, Qt::SolidLine, Qt::FlatCap));
        drawArc(painter, centre, ringRadius, RingStart, PointerAngle - RingStart);
    }
    // End stops of the sweep.
    painter.setPen(QPen(c.caption, std::max<qreal>(1.0, side * 0.02), Qt::SolidLine, Qt::RoundCap));
    // The third tick, at the pointer angle, marks the centre detent alongside the two end stops.
    for (qreal a : {RingStart, RingStart + RingSpan, PointerAngle}) {
        painter.drawLine(polar(centre, ringRadius + ringWidth * 0.6, a),
                         polar(centre, ringRadius + ringWidth * 1.1, a));
    }

    paintKnob(painter, centre, side * 0.33, true);
}

void PanelControlButton::paintPanKnob(QPainter &painter, const QRectF &area) const
{
    const PanelColours c = PanelColours::forWidget(this);
    const qreal side = std::min(area.width(), area.height());
    const QPointF centre = area.center();
    const qreal ringRadius = side * 0.44;
    const qreal ringWidth = std::max<qreal>(1.2, side * 0.06);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x0d, 0x0e, 0x10), ringWidth, Qt::SolidLine, Qt::FlatCap));
    drawArc(painter, centre, ringRadius, RingStart, RingSpan);
    if (m_lit) {
        // A pan knob's ring lights a short segment round its centre detent.
        painter.setPen(QPen(c.accent, ringWidth, Qt::SolidLine, Qt::FlatCap));
        // Starts 22 degrees left of straight up and sweeps 44 degrees clockwise, ending 22 degrees
        // to the right: from 112 to 68 degrees.
        drawArc(painter, centre, ringRadius, PointerAngle + 22, -44);
    }
    paintKnob(painter, centre, side * 0.31, false);
}

void PanelControlButton::paintPushButton(QPainter &painter, const QRectF &area) const
{
    const PanelColours c = PanelColours::forWidget(this);
    const bool down = isDown();
    // Corner radius is a fifth of the height, so a 30 pixel tall button rounds its corners by 6.
    const qreal radius = area.height() * 0.2;

    // Bezel the button sits in.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(area, radius, radius);

    const qreal inset = std::max<qreal>(1.0, area.height() * 0.08);
    QRectF face = area.adjusted(inset, inset, -inset, -inset);
    // A pressed face drops by half the inset, staying within the bezel's edge.
    if (down)
        face.translate(0, inset * 0.5);
    QLinearGradient faceGradient(face.topLeft(), face.bottomLeft());
    faceGradient.setColorAt(0.0, down ? c.capBottom : c.capTop.lighter(115));
    faceGradient.setColorAt(1.0, down ? c.capTop.darker(120) : c.capBottom);
    painter.setBrush(faceGradient);
    painter.setPen(QPen(c.bevelLight, 1.0));
    painter.drawRoundedRect(face, radius * 0.8, radius * 0.8);

    // Backlit bar: lit when the button carries a parameter.
    const QRectF bar(face.center().x() - face.width() * 0.25, face.top() + face.height() * 0.22,
                     face.width() * 0.5, std::max<qreal>(2.0, face.height() * 0.16));
    QColor barColour = m_lit ? c.accent : QColor(0x18, 0x19, 0x1c);
    if (m_lit) {
        QColor glow = c.accent;
        glow.setAlpha(80);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        // The glow reaches 2 pixels past the bar on every side.
        painter.drawRoundedRect(bar.adjusted(-2, -2, 2, 2), 3, 3);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColour);
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
}

void PanelControlButton::paintFader(QPainter &painter, const QRectF &area) const
{
    const PanelColours c = PanelColours::forWidget(this);
    const qreal cx = area.center().x();
    // The cap is at least 8 pixels tall; the track is inset by half a cap at each end so the cap
    // never runs past the area.
    const qreal capHeight = std::max<qreal>(8.0, area.height() * 0.15);
    const qreal trackTop = area.top() + capHeight * 0.5;
    const qreal trackBottom = area.bottom() - capHeight * 0.5;
    const qreal slotWidth = std::max<qreal>(3.0, area.width() * 0.13);

    // Scale ticks either side of the slot, the unity mark longer.
    const int ticks = 11;
    // With 11 ticks the track is split into tenths, and tick 3 sits 30 percent of the way down,
    // where the cap is drawn.
    const int unityTick = 3;
    painter.setPen(QPen(c.caption, std::max<qreal>(0.8, area.width() * 0.022)));
    for (int i = 0; i < ticks; ++i) {
        const qreal y = trackTop + (trackBottom - trackTop) * i / (ticks - 1);
        const qreal inner = slotWidth * 0.5 + area.width() * 0.08;
        // The unity tick is longest; of the others, even ticks are longer than odd ones. Tick 3 is
        // odd but takes the unity length.
        const qreal length = area.width() * (i == unityTick ? 0.28 : (i % 2 ? 0.12 : 0.18));
        painter.drawLine(QPointF(cx - inner - length, y), QPointF(cx - inner, y));
        painter.drawLine(QPointF(cx + inner, y), QPointF(cx + inner + length, y));
    }

    // The slot the cap runs in.
    const QRectF slot(cx - slotWidth / 2, trackTop, slotWidth, trackBottom - trackTop);
    painter.setPen(QPen(c.bevelLight, 1.0));
    painter.setBrush(QColor(0x08, 0x08, 0x0a));
    painter.drawRoundedRect(slot, slotWidth / 2, slotWidth / 2);

    // The cap rests at unity gain.
    const qreal capY = trackTop + (trackBottom - trackTop) * unityTick / (ticks - 1);
    const qreal capWidth = area.width() * 0.86;
    QRectF cap(cx - capWidth / 2, capY - capHeight / 2, capWidth, capHeight);
    if (isDown())
        cap.translate(0, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    // The shadow is the cap's shape shifted down by 18 percent of its height.
    painter.drawRoundedRect(cap.translated(0, capHeight * 0.18), 2.5, 2.5);

    QLinearGradient capGradient(cap.topLeft(), cap.bottomLeft());
    capGradient.setColorAt(0.0, c.capTop.lighter(isDown() ? 100 : 130));
    capGradient.setColorAt(0.45, c.capTop);
    capGradient.setColorAt(0.55, c.capBottom.lighter(120));
    capGradient.setColorAt(1.0, c.capBottom);
    painter.setBrush(capGradient);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    painter.drawRoundedRect(cap, 2.5, 2.5);

    // Grip ridges and the centre line, which lights when the fader carries
    // a parameter.
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1.0));
    // Two dark grip ridges at a quarter and three quarters of the cap's height, 3 pixels in from
    // each side.
    for (qreal f : {0.25, 0.75}) {
        const qreal y = cap.top() + cap.height() * f;
        painter.drawLine(QPointF(cap.left() + 3, y), QPointF(cap.right() - 3, y));
    }
    if (m_lit) {
        QColor glow = c.accent;
        glow.setAlpha(90);
        painter.setPen(QPen(glow, std::max<qreal>(3.0, capHeight * 0.4)));
        painter.drawLine(QPointF(cap.left() + 2, cap.center().y()),
                         QPointF(cap.right() - 2, cap.center().y()));
    }
    // The centre line is always drawn, in the accent when lit and in the caption colour otherwise,
    // so an unlit cap still shows its line.
    painter.setPen(
        QPen(m_lit ? c.accent.lighter(115) : c.caption, std::max<qreal>(1.5, capHeight * 0.14)));
    painter.drawLine(QPointF(cap.left() + 2, cap.center().y()),
                     QPointF(cap.right() - 2, cap.center().y()));
}

void PanelControlButton::paintLedButton(QPainter &painter, const QRectF &area) const
{
    const PanelColours c = PanelColours::forWidget(this);
    const bool down = isDown();
    const qreal side = std::min(area.width(), area.height());
    // The face is a square of the shorter side, centred, so the lamp stays round on a wide or tall
    // widget.
    QRectF face(area.center().x() - side / 2, area.center().y() - side / 2, side, side);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(face, side * 0.16, side * 0.16);
    const qreal inset = std::max<qreal>(1.0, side * 0.07);
    face.adjust(inset, inset, -inset, -inset);
    if (down)
        face.translate(0, inset * 0.5);
    QLinearGradient faceGradient(face.topLeft(), face.bottomRight());
    faceGradient.setColorAt(0.0, down ? c.capBottom : c.capTop.lighter(110));
    faceGradient.setColorAt(1.0, c.capBottom);
    painter.setBrush(faceGradient);
    painter.setPen(QPen(c.bevelLight, 1.0));
    painter.drawRoundedRect(face, side * 0.12, side * 0.12);

    // The lamp.
    const QPointF centre = face.center();
    // The lamp's radius is a fifth of the side; the halo spreads to 2.6 times that and fades to
    // fully transparent at its edge.
    const qreal lamp = side * 0.2;
    if (m_lit) {
        QRadialGradient halo(centre, lamp * 2.6);
        QColor glow = c.ledOn;
        glow.setAlpha(120);
        halo.setColorAt(0.0, glow);
        glow.setAlpha(0);
        halo.setColorAt(1.0, glow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(circle(centre, lamp * 2.6));
    }
    // The highlight centre is moved up and left of the lamp centre, matching the light from the
    // upper left used on the knobs.
    QRadialGradient bulb(centre - QPointF(lamp * 0.3, lamp * 0.3), lamp * 1.2);
    if (m_lit) {
        bulb.setColorAt(0.0, QColor(0xf0, 0xff, 0xf2));
        bulb.setColorAt(0.45, c.ledOn);
        bulb.setColorAt(1.0, c.ledOn.darker(140));
    } else {
        bulb.setColorAt(0.0, c.ledOff.lighter(170));
        bulb.setColorAt(0.5, c.ledOff);
        bulb.setColorAt(1.0, c.ledOff.darker(150));
    }
    painter.setBrush(bulb);
    painter.setPen(QPen(QColor(0, 0, 0, 180), 1.0));
    painter.drawEllipse(circle(centre, lamp));
}

void PanelControlButton::paintHoverAndFocus(QPainter &painter) const
{
    const PanelColours c = PanelColours::forWidget(this);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = std::min(outer.width(), outer.height()) * 0.18;
    const auto drawOutline = [&](const QRectF &r) {
        // For knobs the outline is a circle of the rectangle's shorter side, centred on it, to
        // match the round part.
        if (isRound(m_kind)) {
            const qreal side = std::min(r.width(), r.height());
            painter.drawEllipse(
                QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
        } else {
            painter.drawRoundedRect(r, radius, radius);
        }
    };
    // Either flag draws the wash. On paper the hover colour is transparent, so nothing shows.
    if (m_hovered || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.hover);
        drawOutline(outer);
    }
    const qreal w = std::max<qreal>(2.0, std::min(width(), height()) * 0.04);
    // Where a drop would land: a wash and a thick ring in the accent colour.
    if (m_dropTarget) {
        QColor wash = c.accent;
        wash.setAlpha(70);
        painter.setBrush(wash);
        painter.setPen(QPen(c.accent, 2 * w));
        // A 2w pen centred on a rectangle inset by w covers the band from the widget's edge to 2w
        // inside it.
        drawOutline(QRectF(rect()).adjusted(w, w, -w, -w));
    }
    if (hasFocus()) {
        // A pale ring with a dark edge: it shows on the charcoal body, on a
        // lit accent ring and on a dimmed control alike.
        const QRectF ring = QRectF(rect()).adjusted(w, w, -w, -w);
        painter.setBrush(Qt::NoBrush);
        // The dark pen is twice the pale one's width on the same outline, leaving a dark edge of
        // w/2 on each side of the pale ring. On paper the pale ring is transparent and only the
        // dark edge prints.
        painter.setPen(QPen(QColor(0, 0, 0, 220), 2 * w));
        drawOutline(ring);
        painter.setPen(QPen(c.focus, w));
        drawOutline(ring);
    }
}
