#include "ui/ElidedLabel.h"

#include "editor/PlainText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// A font's size in whichever unit it was given in.
qreal sizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QFont resized(QFont font, qreal size, bool pixels)
{
    if (pixels)
        font.setPixelSize(std::max(1, static_cast<int>(size)));
    else
        font.setPointSizeF(size);
    return font;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text != this->text())
        setText(text);
    setToolTip(plainToolTip(text));
    setAccessibleName(text);
}

int ElidedLabel::availableWidth() const
{
    return std::max(0, contentsRect().width() - 2 * margin());
}

QFont ElidedLabel::shownFont() const
{
    const QFont own = font();
    const int available = availableWidth();
    const qreal advance = QFontMetricsF(own).horizontalAdvance(text());
    if (advance <= available || text().isEmpty())
        return own;
    const bool pixels = own.pixelSize() > 0;
    const qreal size = sizeOf(own);
    const qreal smallest =
        std::min(size, std::max<qreal>(pixels ? MinimumPixels : 6.0, size * MinimumShare));
    const qreal step = pixels ? 1.0 : 0.5;
    if (smallest > size - step)
        return own; // already as small as a name may be: it is elided
    // Text width grows with the font size: start where it should just fit
    // and step down until it does, or the font is as small as it may get.
    qreal tried = std::clamp(std::floor(size * available / advance), smallest, size - step);
    QFont font = resized(own, tried, pixels);
    while (tried > smallest && QFontMetricsF(font).horizontalAdvance(text()) > available) {
        tried = std::max(smallest, tried - step);
        font = resized(own, tried, pixels);
    }
    return font;
}

QString ElidedLabel::shownText() const
{
    return QFontMetrics(shownFont()).elidedText(text(), Qt::ElideRight, availableWidth());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(shownFont());
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
