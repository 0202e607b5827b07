#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as fits and ends with an
// ellipsis when it does not. The whole text stays in the tooltip and in the
// dynamic property "fullText", and is elided again whenever the label is
// resized or its font changes.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    // A tooltip that shows `text` as written, even when it looks like markup.
    static QString plainToolTip(const QString &text);
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text, const QString &toolTip);
    QString fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
