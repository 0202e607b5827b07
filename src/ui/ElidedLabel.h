#pragma once

#include <QLabel>

// A one-line label whose text is the whole name; when the name does not fit,
// only the painting ends it with an ellipsis. The whole name stays in text(),
// the tooltip and the accessible name.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // The text as painted: elided to the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
