#pragma once

#include "model/Mapping.h"

#include <QString>

// A mapping as lines of text, every field of every slot, so two mappings
// (one of them from another process) can be compared and a difference read.
inline QString mappingText(const Mapping &mapping)
{
    QString text =
        QStringLiteral("mode %1, %2 pages\n").arg(modeNumber(mapping.mode)).arg(mapping.pageCount);
    for (int slot = 0; slot < mapping.slotList.size(); ++slot) {
        const ParameterEntry &entry = mapping.slotList[slot];
        text += QStringLiteral("%1: %2 | %3 | page %4 | control %5\n")
                    .arg(slot)
                    .arg(entry.paramNum, entry.parameter)
                    .arg(entry.vexlanPage)
                    .arg(entry.vexlanControlNo);
    }
    return text;
}
