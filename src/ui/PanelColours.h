#pragma once

#include <QColor>
#include <QWidget>

// The colours the front panel is drawn in. The body stays a dark charcoal in
// every theme, because that is what the hardware looks like; the accents
// (encoder rings, focus ring, lit fader caps) follow the palette's highlight
// colour so the panel sits in the user's desktop theme.
struct PanelColours
{
    QColor window;      // around the panel body
    QColor bodyTop;     // brushed metal, top of the gradient
    QColor bodyBottom;  // brushed metal, bottom of the gradient
    QColor bevelLight;  // upper-left edge of raised parts
    QColor bevelDark;   // lower-right edge of raised parts
    QColor recess;      // sunken section plates
    QColor strip;       // scribble strip behind each label
    QColor caption;     // section captions
    QColor labelText;   // names under the controls
    QColor dimmedText;  // names under controls that carry nothing in this mode
    QColor capTop;      // knob and fader cap plastic, lit side
    QColor capBottom;   // knob and fader cap plastic, shaded side
    QColor pointer;     // knob pointer line and cap line
    QColor accent;      // encoder value ring, lit caps
    QColor focus;       // keyboard focus ring
    QColor hover;       // translucent wash over a control under the mouse
    QColor ledOn;       // LED lamp when the control carries a parameter
    QColor ledOff;      // LED lamp otherwise
    QColor displayBack; // page display glass
    QColor displayText; // page display characters
    QColor warning;     // page-limit and faders-locked warnings
    // Drawn on paper: black on white, without the shadows and grain that
    // only make sense on a screen.
    bool paper = false;

    // The colours of the panel `widget` belongs to: on paper when the widget
    // or one of its parents carries the property PaperProperty.
    static PanelColours forWidget(const QWidget *widget);
    static PanelColours forPaper();
    static constexpr char PaperProperty[] = "corvessaOnPaper";
};
