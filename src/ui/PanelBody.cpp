#include "ui/PanelBody.h"

#include "ui/ControlTable.h"
#include "ui/PanelColours.h"
#include "ui/PanelGeometry.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

using PanelGeometry::Caption;
using PanelGeometry::Section;

namespace {

struct PanelCaption
{
    Caption caption;
    const char *text;
    Qt::Alignment alignment;
};

constexpr std::array<PanelCaption, 7> Captions{{
    {Caption::Encoders, "Encoders", Qt::AlignCenter},
    {Caption::Buttons, "Buttons", Qt::AlignCenter},
    {Caption::Pan, "Pan", Qt::AlignCenter},
    {Caption::Leds, "LED", Qt::AlignCenter},
    {Caption::Faders, "Faders", Qt::AlignCenter},
    {Caption::Master, "Master", Qt::AlignCenter},
    {Caption::MovePage, "Move page:", Qt::AlignRight | Qt::AlignVCenter},
}};

QFont captionFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::PercentageSpacing, 112);
    return font;
}

// Brushed-metal grain: one faint light or dark stroke per pixel row, the
// same on every redraw. Written pixel by pixel: drawing the strokes as lines
// cost more than the rest of the panel together.
QImage brushedGrain(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRandomGenerator grain(0x5eed);
    const int width = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const int shade = grain.bounded(2) ? 255 : 0;
        const int alpha = grain.bounded(4, 13);
        const int x0 = std::clamp(qRound(grain.bounded(width * 0.3)), 0, width);
        const int x1 = std::clamp(width - qRound(grain.bounded(width * 0.3)), x0, width);
        const QRgb pixel = qPremultiply(qRgba(shade, shade, shade, alpha));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line + x0, line + x1, pixel);
    }
    return image;
}

} // namespace

void PanelBody::paint(QPainter &p, const QSizeF &size, const PanelColours &c, const QFont &base)
{
    using namespace PanelGeometry;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = scale(size);
    if (s <= 0)
        return;

    // The body: a charcoal slab with rounded corners, a soft shadow under it,
    // brushed grain and a bevelled edge.
    const QRectF body = sectionRect(size, Section::Body);
    const qreal corner = 14 * s;
    // Each shadow layer only shows outside the body, so only that ring is
    // filled: six fills of the whole panel were most of its first paint.
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, corner, corner);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 14));
    for (int i = c.paper ? 0 : 6; i >= 1; --i) {
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(body.adjusted(-i * 0.5, -i * 0.3, i * 0.5, i * 0.9), corner + i,
                            corner + i);
        ring.addPath(bodyPath);
        p.drawPath(ring);
    }
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0.0, c.bodyTop);
    metal.setColorAt(1.0, c.bodyBottom);
    p.fillPath(bodyPath, metal);

    if (!c.paper) {
        p.save();
        p.setClipPath(bodyPath);
        p.drawImage(body.topLeft(), brushedGrain(body.size().toSize()));
        p.restore();
    }

    QLinearGradient bevel(body.topLeft(), body.bottomLeft());
    bevel.setColorAt(0.0, QColor(255, 255, 255, 70));
    bevel.setColorAt(0.5, QColor(255, 255, 255, 10));
    bevel.setColorAt(1.0, QColor(0, 0, 0, 160));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(bevel), std::max<qreal>(1.0, 2.0 * s)));
    p.drawPath(bodyPath);

    // Sunken plates the controls are mounted on.
    const auto recess = [&](const QRectF &r, qreal radius) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.recess);
        p.drawRoundedRect(r, radius, radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 170), 1.0));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setPen(QPen(c.bevelLight, 1.0));
        p.drawLine(QPointF(r.left() + radius, r.bottom() + 0.5),
                   QPointF(r.right() - radius, r.bottom() + 0.5));
    };
    for (Section section : {Section::Encoders, Section::Buttons, Section::ChannelStrip,
                            Section::Master, Section::PageBar})
        recess(sectionRect(size, section), 7 * s);

    // Channel columns: a groove between strips and after the legend.
    const QRectF strip = sectionRect(size, Section::ChannelStrip);
    const QRectF encoders = sectionRect(size, Section::Encoders);
    for (int column = 0; column <= 8; ++column) {
        const qreal x = toWidget(size, QRectF(80 + 90 * column - 1, 0, 1, 1)).left();
        const QRectF lines[] = {QRectF(x, strip.top() + 6 * s, 0, strip.height() - 12 * s),
                                QRectF(x, encoders.top() + 6 * s, 0, encoders.height() - 12 * s)};
        for (const QRectF &line : lines) {
            if (column > 0 && column < 8 && line.top() < strip.top())
                continue; // the encoder row only separates the legend
            p.setPen(QPen(QColor(0, 0, 0, 150), 1.0));
            p.drawLine(line.topLeft(), line.bottomLeft());
            p.setPen(QPen(QColor(255, 255, 255, 22), 1.0));
            p.drawLine(line.topLeft() + QPointF(1, 0), line.bottomLeft() + QPointF(1, 0));
        }
    }

    // Scribble strips behind the names.
    p.setPen(QPen(QColor(255, 255, 255, 16), 1.0));
    p.setBrush(c.strip);
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        const QRectF r = labelRect(size, n).adjusted(-1, 0, 1, 0);
        p.drawRoundedRect(r, 3 * s, 3 * s);
    }

    // The page display: dark glass with a sheen along its top.
    const QRectF display = sectionRect(size, Section::Display);
    p.setPen(QPen(QColor(0, 0, 0, 200), std::max<qreal>(1.0, 1.5 * s)));
    p.setBrush(c.displayBack);
    p.drawRoundedRect(display, 6 * s, 6 * s);
    QLinearGradient sheen(display.topLeft(), display.bottomLeft());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 4));
    sheen.setColorAt(0.46, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(display.adjusted(2, 2, -2, -2), 5 * s, 5 * s);
    p.setPen(QPen(c.bevelLight, 1.0));
    p.drawLine(QPointF(display.left() + 6 * s, display.bottom() + 1),
               QPointF(display.right() - 6 * s, display.bottom() + 1));

    // Maker and model, with an accent stripe after the maker's name.
    const QRectF brand = sectionRect(size, Section::Brand);
    QFont maker = captionFont(base, std::max(7, qRound(10 * s)));
    maker.setLetterSpacing(QFont::PercentageSpacing, 160);
    const QString makerName = QStringLiteral("Vexlan");
    const QRectF makerRect = brand.adjusted(10 * s, 3 * s, 0, -brand.height() * 0.55);
    p.setFont(maker);
    p.setPen(c.caption);
    p.drawText(makerRect, Qt::AlignLeft | Qt::AlignBottom, makerName);
    QFont model = base;
    model.setPixelSize(std::max(10, qRound(22 * s)));
    model.setBold(true);
    model.setLetterSpacing(QFont::PercentageSpacing, 108);
    const QString modelName = QStringLiteral("CORVESSA");
    const QRectF modelRect = brand.adjusted(10 * s, brand.height() * 0.38, 0, 0);
    p.setFont(model);
    p.setPen(c.labelText);
    p.drawText(modelRect, Qt::AlignLeft | Qt::AlignTop, modelName);
    const QFontMetricsF makerMetrics(maker);
    const qreal stripeStart =
        makerRect.left() + makerMetrics.horizontalAdvance(makerName.toUpper()) + 6 * s;
    const qreal stripeEnd = modelRect.left() + QFontMetricsF(model).horizontalAdvance(modelName);
    const qreal stripeY = makerRect.bottom() - makerMetrics.height() * 0.4;
    if (stripeEnd > stripeStart) {
        p.setPen(QPen(c.accent, std::max<qreal>(1.5, 3 * s), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(stripeStart, stripeY), QPointF(stripeEnd, stripeY));
    }

    // Section captions. In a small window a caption gives up its letter
    // spacing, then a little size, rather than run off its plate.
    p.setPen(c.caption);
    for (const PanelCaption &caption : Captions) {
        if (c.paper && caption.caption == Caption::MovePage)
            continue; // its keys are the editor's, not the controller's
        const QRectF rect = captionRect(size, caption.caption);
        const QString text = QString::fromUtf8(caption.text);
        QFont font = captionFont(base, fontPixelSize(size, 10, 8));
        const auto fits = [&] {
            return QFontMetricsF(font).horizontalAdvance(text) <= rect.width() - 2;
        };
        if (!fits())
            font.setLetterSpacing(QFont::PercentageSpacing, 100);
        while (!fits() && font.pixelSize() > 6)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.drawText(rect, static_cast<int>(caption.alignment), text);
    }
}
