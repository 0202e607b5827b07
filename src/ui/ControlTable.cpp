/*
 * Builds, on first use, one row per panel control from ControllerLayout's kind and family number.
 * Each row gets a handler name and a label name made from a family-specific pattern and that
 * number. byHandler and byLabel scan the table and return pointers into it; the pointers stay
 * valid for the rest of the program.
 */
#include "ui/ControlTable.h"

namespace ControlTable {

namespace {
struct Names
{
    const char *labelPrefix;   // vxControl, vx_lab_Btn, ...
    const char *handlerFormat; // %1 takes the number in the family
};

// For example, a Fader numbered 3 in its family gets handler "vxPressed_Fade3" and label
// "vx_lab_Fade3".
Names namesOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Encoder:
        return {"vxControl", "vxRotBtn%1_Pressed"};
    case ControlKind::Button:
        return {"vx_lab_Btn", "vxPressed_Hom%1"};
    case ControlKind::Fader:
        return {"vx_lab_Fade", "vxPressed_Fade%1"};
    case ControlKind::PanKnob:
        return {"vx_lab_Enc", "vxPressed_Enc%1"};
    case ControlKind::LedButton:
        return {"vx_lab_LED", "vxPressed_LED%1"};
    }
    // Only reached for a value outside the enum. Both names then reduce to the bare number.
    return {"", ""};
}
} // namespace

const QVector<PanelControl> &controls()
{
    // A function-local static is built once, on first call, even when first called from several
    // threads. Rows are appended in control order, so a row's index equals its control number.
    static const QVector<PanelControl> table = [] {
        QVector<PanelControl> rows;
        for (int control = 0; control < ControlCount; ++control) {
            const ControlKind kind = ControllerLayout::kindOf(control);
            const int k = ControllerLayout::numberInFamily(control);
            const Names names = namesOf(kind);
            rows.append({QString::fromLatin1(names.handlerFormat).arg(k), control,
                         QString::fromLatin1(names.labelPrefix) + QString::number(k), kind, k});
        }
        return rows;
    }();
    return table;
}

// A linear scan over the table that returns the first match, or nullptr for an unknown name.
const PanelControl *byHandler(const QString &handler)
{
    for (const PanelControl &control : controls())
        if (control.handler == handler)
            return &control;
    return nullptr;
}

const PanelControl *byLabel(const QString &label)
{
    for (const PanelControl &control : controls())
        if (control.label == label)
            return &control;
    return nullptr;
}

} // namespace ControlTable
