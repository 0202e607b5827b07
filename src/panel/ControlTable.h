#pragma once

#include <QString>
#include <QVector>

// The 37 clickable controls of the Corvessa front panel. The control number
// is what a click hands to the assignment; in instrument mode it is also the
// control's slot on the home page.
enum class ControlKind { Encoder, Button, Fader, PanKnob, LedButton };

struct PanelControl
{
    QString handler;   // object name of the clickable control
    int controlNumber; // 0..36
    QString label;     // object name of the label under the control
    ControlKind kind;
    int numberInFamily; // 1-based
};

struct LabelFamily
{
    ControlKind kind;
    const char *labelPrefix;   // vxControl, vx_lab_Btn, ...
    const char *handlerFormat; // %1 takes the number in the family
    int count;
    int firstControl;
};

namespace ControlTable {
constexpr int ControlCount = 37;
// Encoders 0-7, buttons 8-11, faders 12-20, pan knobs 21-28, LED buttons 29-36.
const QVector<LabelFamily> &families();
const QVector<PanelControl> &controls(); // indexed by control number
const PanelControl *byHandler(const QString &handler);
const PanelControl *byLabel(const QString &label);
// Controls 0-11 follow the page on show; the rest belong to the home page.
constexpr bool isPaged(int controlNumber) { return controlNumber < 12; }
} // namespace ControlTable
