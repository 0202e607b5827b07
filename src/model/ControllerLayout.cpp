/*
 * Answers questions about single controls and lists the chart's sections, all taken from the
 * family table.
 */
#include "model/ControllerLayout.h"

namespace ControllerLayout {

const ControlFamily &familyOf(int control)
{
    for (const ControlFamily &family : Families) {
        if (control >= family.firstControl && control < family.firstControl + family.count)
            return family;
    }
    // Numbers outside 0-36 fall back to the encoder family.
    return Families.front();
}

ControlKind kindOf(int control)
{
    return familyOf(control).kind;
}

int numberInFamily(int control)
{
    // Control 14 lies in the faders, which start at 12, so it is fader 3.
    return control - familyOf(control).firstControl + 1;
}

QString controlName(int control)
{
    static const char *const names[] = {"Encoder", "Button", "Fader", "Pan knob", "LED button"};
    return QStringLiteral("%1 %2")
        .arg(QLatin1String(names[static_cast<int>(kindOf(control))]))
        .arg(numberInFamily(control));
}

QVector<Section> sections(PluginMode mode, int pageCount)
{
    QVector<Section> rows;
    for (int page = 1; page <= pageCount; ++page) {
        for (const ControlFamily &family : Families) {
            // Each page after the home page shows only the controls that follow it.
            if (!isAvailable(mode, family.firstControl) ||
                (page >= 2 && !followsPage(mode, family.firstControl)))
                continue;
            // In instrument mode, page 2 starts at slot 37: encoders take 37-44 and buttons 45-48.
            // Insert/effect mode has only encoders.
            const int first = slotOfControl(mode, page, family.firstControl);
            rows.append({page, family.kind, first, first + family.count - 1});
        }
    }
    return rows;
}

} // namespace ControllerLayout
