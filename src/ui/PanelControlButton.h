#pragma once

#include "ui/ControlTable.h"

#include <QAbstractButton>

// One clickable control of the front panel, drawn as the hardware part it
// stands for: an encoder, a push button, a fader, a pan knob or an LED
// button. It is a button to Qt (click, Space, Enter/Return, Tab focus,
// accessibility); only its look depends on its kind.
class PanelControlButton : public QAbstractButton
{
    Q_OBJECT
    // Drawn faded because the control carries nothing in the current mode;
    // it still takes clicks so the editor can tell the user why.
    Q_PROPERTY(bool dimmed READ isDimmed WRITE setDimmed)
    // The control carries a parameter: its LED glows, its ring or cap lights.
    Q_PROPERTY(bool lit READ isLit WRITE setLit)
    // A drag over the panel would land here.
    Q_PROPERTY(bool dropTarget READ isDropTarget WRITE setDropTarget)
    Q_PROPERTY(int controlNumber READ controlNumber CONSTANT)

public:
    PanelControlButton(const PanelControl &control, QWidget *parent = nullptr);

    int controlNumber() const { return m_controlNumber; }
    ControlKind kind() const { return m_kind; }

    bool isDimmed() const { return m_dimmed; }
    void setDimmed(bool dimmed);
    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    bool isDropTarget() const { return m_dropTarget; }
    void setDropTarget(bool target);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintEncoder(QPainter &painter, const QRectF &area) const;
    void paintKnob(QPainter &painter, QPointF centre, qreal radius, bool withGrip) const;
    void paintPushButton(QPainter &painter, const QRectF &area) const;
    void paintFader(QPainter &painter, const QRectF &area) const;
    void paintPanKnob(QPainter &painter, const QRectF &area) const;
    void paintLedButton(QPainter &painter, const QRectF &area) const;
    void paintHoverAndFocus(QPainter &painter) const;

    int m_controlNumber;
    ControlKind m_kind;
    bool m_dimmed = false;
    bool m_lit = false;
    bool m_hovered = false;
    bool m_dropTarget = false;
};
