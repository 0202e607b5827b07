/*
 * Draws a page-bar key as a bevelled cap whose look follows its pressed, hovered, enabled and
 * focused states, with an optional transport glyph painted as a filled shape beside the caption.
 * The button text may contain glyph characters; captionWithoutGlyph strips them, so sizeHint and
 * paintEvent measure and draw only the words, while paintGlyph draws the shape chosen by the Glyph
 * value. Enter and leave events keep m_hovered current for painting, and Enter or Return clicks
 * the key at once.
 */
#include "ui/PanelPageButton.h"

#include "ui/PanelKeys.h"

#include "ui/PanelColours.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The glyph characters a caption may carry; they are drawn as shapes.
const QString GlyphCharacters = QStringLiteral("\u23EE\u23ED\u25C0\u25B6");

// The tip sits at the middle of the side the triangle points to, and the base spans the whole
// opposite edge.
QPainterPath triangle(const QRectF &box, bool pointingLeft)
{
    QPainterPath path;
    if (pointingLeft) {
        path.moveTo(box.right(), box.top());
        path.lineTo(box.left(), box.center().y());
        path.lineTo(box.right(), box.bottom());
    } else {
        path.moveTo(box.left(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.left(), box.bottom());
    }
    path.closeSubpath();
    return path;
}

} // namespace

PanelPageButton::PanelPageButton(const QString &text, Glyph glyph, Role role, QWidget *parent)
    : QPushButton(text, parent), m_glyph(glyph), m_role(role)
{
    // StrongFocus lets Tab and clicks reach the key, autoDefault off keeps it from becoming a
    // dialog's default button, and WA_Hover delivers the enter and leave events used for hover
    // painting.
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QSize PanelPageButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // One line height is reserved for the glyph and another for padding, and the key is two lines
    // tall.
    const int glyphWidth = m_glyph == Glyph::None ? 0 : metrics.height();
    return QSize(metrics.horizontalAdvance(captionWithoutGlyph()) + glyphWidth + metrics.height(),
                 metrics.height() * 2);
}

QString PanelPageButton::captionWithoutGlyph() const
{
    QString caption = text();
    // Glyph characters are removed wherever they appear, then the result is trimmed so the space
    // beside a glyph is not measured or drawn.
    for (const QChar glyph : GlyphCharacters)
        caption.remove(glyph);
    return caption.trimmed();
}

void PanelPageButton::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        // Auto-repeat is skipped so that holding Enter clicks once, yet the event is still
        // accepted so the parent does not act on it.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PanelPageButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // Repaints at once so the lighter hover fill appears.
    update();
    QPushButton::enterEvent(event);
}

void PanelPageButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void PanelPageButton::paintEvent(QPaintEvent *)
{
    const PanelColours c = PanelColours::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool down = isDown();
    // The half-pixel inset puts antialiased edges on pixel centres.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is capped at 5; a 20-pixel-tall key gets 20 * 0.22 = 4.4.
    const qreal radius = std::min<qreal>(5.0, outer.height() * 0.22);

    // Key cap in a dark bezel.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(outer, radius, radius);
    QRectF face = outer.adjusted(1.5, 1.5, -1.5, -1.5);
    // The face drops one pixel while the key is held down.
    if (down)
        face.translate(0, 1);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    QColor top = c.capTop;
    QColor bottom = c.capBottom.lighter(115);
    if (m_hovered && isEnabled()) {
        top = top.lighter(118);
        bottom = bottom.lighter(118);
    }
    // Held down, the gradient runs the other way: the bottom colour on top and a darkened top
    // colour below.
    gradient.setColorAt(0.0, down ? bottom : top);
    gradient.setColorAt(1.0, down ? top.darker(110) : bottom);
    painter.setBrush(gradient);
    painter.setPen(QPen(c.bevelLight, 1.0));
    painter.drawRoundedRect(face, radius * 0.8, radius * 0.8);

    QColor ink = m_role == Role::Destructive ? c.warning : c.labelText;
    // Disabled ink overrides both the warning and the normal colour.
    if (!isEnabled())
        ink = c.dimmedText;

    // Caption and glyph, centred together.
    const QString caption = captionWithoutGlyph();
    const QFontMetricsF metrics(font());
    // With a 20-pixel line, the glyph is 12.4 tall; the double glyphs are 1.6 times as wide
    // (19.84) to fit a bar and two triangles.
    const qreal glyphHeight = m_glyph == Glyph::None ? 0.0 : metrics.height() * 0.62;
    const bool doubleGlyph = m_glyph == Glyph::ToFirst || m_glyph == Glyph::ToLast;
    const qreal glyphWidth = doubleGlyph ? glyphHeight * 1.6 : glyphHeight;
    // A gap is added only when there is both a glyph and a caption.
    const qreal gap = (m_glyph != Glyph::None && !caption.isEmpty()) ? metrics.height() * 0.35 : 0;
    const qreal textWidth = metrics.horizontalAdvance(caption);
    const qreal total = glyphWidth + gap + textWidth;
    // The start x is chosen so that glyph, gap and text together are centred on the face.
    qreal x = face.center().x() - total / 2;
    // Only Forward draws its glyph after the caption; the other glyphs go before it.
    const bool glyphAfter = m_glyph == Glyph::Forward;

    painter.setPen(ink);
    painter.setBrush(ink);
    if (m_glyph != Glyph::None && !glyphAfter) {
        paintGlyph(painter,
                   QRectF(x, face.center().y() - glyphHeight / 2, glyphWidth, glyphHeight));
        x += glyphWidth + gap;
    }
    painter.setPen(ink);
    // One extra pixel of width keeps rounding from clipping the last character.
    painter.drawText(QRectF(x, face.top(), textWidth + 1, face.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
    x += textWidth + gap;
    if (glyphAfter)
        paintGlyph(painter,
                   QRectF(x, face.center().y() - glyphHeight / 2, glyphWidth, glyphHeight));

    if (hasFocus()) {
        // Pale on a dark edge, as on the controls, so it shows on any key.
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setBrush(Qt::NoBrush);
        // A dark 3-pixel stroke with the 1.5-pixel focus colour over it gives a pale line with a
        // dark edge.
        painter.setPen(QPen(QColor(0, 0, 0, 220), 3.0));
        painter.drawRoundedRect(ring, radius, radius);
        painter.setPen(QPen(c.focus, 1.5));
        painter.drawRoundedRect(ring, radius, radius);
    }
}

void PanelPageButton::paintGlyph(QPainter &painter, const QRectF &box) const
{
    painter.setPen(Qt::NoPen);
    // The bar is 20% of the glyph height, but never under 1.5 pixels.
    const qreal bar = std::max<qreal>(1.5, box.height() * 0.2);
    switch (m_glyph) {
    case Glyph::None:
        return;
    case Glyph::Back:
        painter.drawPath(triangle(box, true));
        return;
    case Glyph::Forward:
        painter.drawPath(triangle(box, false));
        return;
    case Glyph::ToFirst:
    case Glyph::ToLast: {
        // A bar and two triangles pointing at it.
        const bool left = m_glyph == Glyph::ToFirst;
        // Each triangle gets half the width left after the bar; a 19.84 x 12.4 box has a 2.48 bar,
        // so t = 8.68.
        const qreal t = (box.width() - bar) / 2;
        const qreal barX = left ? box.left() : box.right() - bar;
        // ToFirst puts the bar on the left and starts the triangles after it; ToLast starts the
        // triangles at the left edge and puts the bar on the right.
        const qreal firstX = left ? box.left() + bar : box.left();
        painter.drawRect(QRectF(barX, box.top(), bar, box.height()));
        painter.drawPath(triangle(QRectF(firstX, box.top(), t, box.height()), left));
        painter.drawPath(triangle(QRectF(firstX + t, box.top(), t, box.height()), left));
        return;
    }
    }
}
