#pragma once

#include "model/PanelContent.h"

#include <QWidget>

#include <memory>

// The drawn Corvessa front panel: 8 encoders, 4 buttons, 9 faders, 8 pan
// knobs and 8 LED buttons, each a focusable, clickable child named after its
// handler (vxRotBtn1_Pressed, vxPressed_Hom1, ...) with a label under it
// named after its outlet (vxControl1, vx_lab_Btn1, ...), plus the page bar:
// the page texts, the warnings and the page buttons.
class FrontPanel : public QWidget
{
    Q_OBJECT
public:
    // Where the panel is drawn: in the window, or on a printed sheet (black on
    // white, no page-editing keys; never shown, only rendered).
    enum class Surface { Screen, Paper };

    explicit FrontPanel(QWidget *parent = nullptr);
    explicit FrontPanel(Surface surface, QWidget *parent = nullptr);
    ~FrontPanel() override;

    // Shows one page: label texts (shrunk or elided when painted, full text in
    // the tooltip), page texts and warning; each control's accessible name
    // says what it carries ("Fader 3, slot 14: Master Volume"). In
    // insert/effect mode the controls that carry no parameter are dimmed.
    void setContent(const PanelContent &content, PluginMode mode);
    void setFadersLocked(bool visible); // fadersLockedWarning
    // The page bar's keys work only while a mapping is laid out.
    void setPageKeysEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A control was clicked or pressed with Space/Enter.
    void controlClicked(int controlNumber);
    // A page button was pressed; `action` is its object name
    // (prevPageButtonPressed, newPageButtonPressed, vxMovePage_First, ...).
    void pageActionTriggered(const QString &action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutChildren();

    class Private;
    std::unique_ptr<Private> d;
};
