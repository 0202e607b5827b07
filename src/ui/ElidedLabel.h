#pragma once

#include <QLabel>

// A one-line label whose text is the whole name. A name that does not fit is
// first painted in a smaller font, down to a readable minimum, and only then
// cut short with an ellipsis. The whole name stays in text(), the tooltip and
// the accessible name.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    // Never smaller than this many pixels, nor than this share of the label's own font.
    static constexpr int MinimumPixels = 8;
    static constexpr qreal MinimumShare = 2.0 / 3.0;

    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // The font the text is painted in: the label's own, or smaller to fit.
    QFont shownFont() const;
    // The text as painted in that font: elided to the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int availableWidth() const;
};
