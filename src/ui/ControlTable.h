#pragma once

#include "model/ControllerLayout.h"

#include <QString>
#include <QVector>

using ControllerLayout::ControlKind;

// The 37 clickable controls of the drawn panel with the object names the
// window is driven by: the handler name of each control and the outlet name
// of the label under it. Numbers and kinds come from ControllerLayout.
struct PanelControl
{
    QString handler;   // object name of the clickable control
    int controlNumber; // 0..36
    QString label;     // object name of the label under the control
    ControlKind kind;
    int numberInFamily; // 1-based
};

namespace ControlTable {
constexpr int ControlCount = ControllerLayout::ControlCount;
const QVector<PanelControl> &controls(); // indexed by control number
const PanelControl *byHandler(const QString &handler);
const PanelControl *byLabel(const QString &label);
} // namespace ControlTable
