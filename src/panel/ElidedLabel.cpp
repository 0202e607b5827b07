/*
 * Shows plain text cut with a trailing ellipsis to fit its width. The full text is kept so it can
 * be cut again whenever the size or font changes.
 */
#include "panel/ElidedLabel.h"

#include <QTextDocument>

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace {
const char FullTextProperty[] = "fullText";
} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidedLabel::plainToolTip(const QString &text)
{
    // A tooltip that Qt might take for rich text is escaped and wrapped in a paragraph that keeps
    // its spacing, so it shows literally.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void ElidedLabel::setFullText(const QString &text, const QString &toolTip)
{
    m_fullText = text;
    // The full text is also stored as a dynamic property, so it can be read by name while the
    // label shows the cut version.
    setProperty(FullTextProperty, text);
    setToolTip(plainToolTip(toolTip));
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    // The width is clamped at zero. The text is set only when the cut result differs from what is
    // shown.
    const int available = contentsRect().width() - 2 * margin();
    const QString shown =
        fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, available));
    if (shown != text())
        setText(shown);
}
