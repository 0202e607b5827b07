/*
 * Builds the list of panel controls once, on first use, from the five label families, and serves
 * lookups by handler or label name over it.
 */
#include "panel/ControlTable.h"

namespace ControlTable {

const QVector<LabelFamily> &families()
{
    static const QVector<LabelFamily> table{
        {ControlKind::Encoder, "vxControl", "vxRotBtn%1_Pressed", 8, 0},
        {ControlKind::Button, "vx_lab_Btn", "vxPressed_Hom%1", 4, 8},
        {ControlKind::Fader, "vx_lab_Fade", "vxPressed_Fade%1", 9, 12},
        {ControlKind::PanKnob, "vx_lab_Enc", "vxPressed_Enc%1", 8, 21},
        {ControlKind::LedButton, "vx_lab_LED", "vxPressed_LED%1", 8, 29},
    };
    return table;
}

const QVector<PanelControl> &controls()
{
    // Families are expanded in order, and each number k from 1 to count becomes control
    // firstControl + k - 1. So the faders (first 12, count 9) become controls 12 to 20, with
    // handlers vxPressed_Fade1 to vxPressed_Fade9.
    static const QVector<PanelControl> table = [] {
        QVector<PanelControl> rows;
        for (const LabelFamily &family : families()) {
            for (int k = 1; k <= family.count; ++k) {
                rows.append({QString::fromLatin1(family.handlerFormat).arg(k),
                             family.firstControl + k - 1,
                             QString::fromLatin1(family.labelPrefix) + QString::number(k),
                             family.kind, k});
            }
        }
        return rows;
    }();
    return table;
}

const PanelControl *byHandler(const QString &handler)
{
    // A linear search over the table. The returned pointer stays valid for the program's life,
    // since the table is a function-local static.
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
