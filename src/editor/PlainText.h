#pragma once

#include <QString>

// Qt renders a tooltip that looks like markup as rich text; names and paths
// must show as written, so such a text is escaped into a plain paragraph.
QString plainToolTip(const QString &text);
