#pragma once

#include <QByteArray>

class EditorSession;
class QPagedPaintDevice;
class QWidget;
struct OverlaySheets;

// The printed overlay: one page per controller page, each the front panel as
// the window draws it (the same widgets, rendered on paper in black and
// white) under a head with the plug-in, the mode and "Page N of M".
namespace OverlayPrinter {

// Draws every sheet onto `device` (a printer or a PDF writer), a page each.
// False when the device could not be drawn on.
bool paint(QPagedPaintDevice &device, const OverlaySheets &sheets);
// The sheets as a PDF document; empty when it could not be made.
QByteArray pdf(const OverlaySheets &sheets);

// File ▸ Print Overlay…: a print preview of the sheets, which prints them.
void printWithPreview(EditorSession &session, QWidget *parent);
// File ▸ Export Overlay as PDF…: asks where to write, proposing the file
// beside the parameter-order file, and writes it there.
void exportPdf(EditorSession &session, QWidget *parent);

} // namespace OverlayPrinter
