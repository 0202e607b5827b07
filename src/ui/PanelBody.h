#pragma once

#include <QFont>
#include <QSizeF>

class QPainter;
struct PanelColours;

// The controller's body as the front panel draws it behind its controls:
// the slab, the plates the controls sit on, the scribble strips, the page
// display, maker and model, and the section captions. The same drawing serves
// the window and a printed sheet; only the colours differ.
namespace PanelBody {
void paint(QPainter &painter, const QSizeF &size, const PanelColours &colours, const QFont &base);
} // namespace PanelBody
