#pragma once

#include <QPushButton>

// A page button on the panel's page bar, drawn as a dark hardware key so it
// belongs to the controller rather than to the desktop. Transport glyphs
// (to first, back, forward, to last) are drawn as shapes, so they look the
// same whatever fonts the system has; the button's text keeps the Unicode
// glyph for accessibility and for anyone reading text().
class PanelPageButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Glyph { None, ToFirst, Back, Forward, ToLast };
    // A destructive key (clear everything) gets a warning tint.
    enum class Role { Normal, Destructive };

    PanelPageButton(const QString &text, Glyph glyph, Role role, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString captionWithoutGlyph() const;
    void paintGlyph(QPainter &painter, const QRectF &box) const;

    Glyph m_glyph;
    Role m_role;
    bool m_hovered = false;
};
