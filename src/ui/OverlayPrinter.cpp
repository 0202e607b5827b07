/*
 * Draws overlay sheets onto a paged device. paint lays out one off-screen paper FrontPanel at its
 * design size. For each page, paint loads that page's content, draws a head, and scales the panel
 * into the room left below the head. pdf runs paint into an in-memory QPdfWriter, printWithPreview
 * runs it on each preview repaint, and exportPdf asks for a path and hands the bytes to the
 * overlay. Both dialogs do nothing when the overlay cannot export, and both use landscape pages
 * with 12 mm margins.
 */
#include "ui/OverlayPrinter.h"

#include "editor/EditorSession.h"
#include "editor/OverlayExport.h"
#include "ui/FrontPanel.h"
#include "ui/PanelGeometry.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace OverlayPrinter {

namespace {

// The panel is laid out at its design size and scaled onto the page.
const QSize PanelSize(qRound(PanelGeometry::CanvasWidth), qRound(PanelGeometry::CanvasHeight));
// A printer gets the panel as an image this sharp (see drawPanel).
constexpr qreal PrinterImageDpi = 300.0;

QPageSize localPaper()
{
    // Only the US imperial measurement system gets Letter; every other locale, including UK
    // imperial, gets A4.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

// Text on the sheet is drawn letter for letter: a ligature ("ff" in
// "Effect" or "Cutoff") would stop a reader finding the word in the PDF.
QFont withoutLigatures(QFont font)
{
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont fontOfPoints(qreal points, bool bold)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return withoutLigatures(font);
}

// The head of a sheet; returns the height it took.
qreal drawHead(QPainter &painter, const QRectF &area, const OverlaySheets &sheets, int index)
{
    const QFont title = fontOfPoints(16, true);
    const QFont detail = fontOfPoints(11, false);
    // The metrics are taken against the painter's device, so heights and widths are in that
    // device's units.
    const QFontMetricsF titleMetrics(title, painter.device());
    const QFontMetricsF detailMetrics(detail, painter.device());
    const qreal titleHeight = titleMetrics.height();
    const QRectF titleRow(area.left(), area.top(), area.width(), titleHeight);

    painter.setPen(Qt::black);
    painter.setFont(title);
    painter.drawText(titleRow, Qt::AlignRight | Qt::AlignVCenter, sheets.pageTexts.value(index));
    const qreal pageWidth = titleMetrics.horizontalAdvance(sheets.pageTexts.value(index));
    // The name row is shortened by the page text's width plus one title height as a gap. With page
    // text 120 wide and a title height of 30, the name row ends 150 units before the right edge,
    // and the elided plug-in name cannot overlap the page text.
    const QRectF nameRow = titleRow.adjusted(0, 0, -pageWidth - titleHeight, 0);
    painter.drawText(nameRow, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(sheets.plugin, Qt::ElideRight, nameRow.width()));
    painter.setFont(detail);
    const QRectF modeRow(area.left(), titleRow.bottom(), area.width(), detailMetrics.height());
    painter.drawText(modeRow, Qt::AlignLeft | Qt::AlignVCenter, sheets.modeText);

    // With a title height of 30 and a detail height of 15, the rule sits at 52.5 below the top,
    // and the head reported back is 67.5.
    const qreal ruleY = modeRow.bottom() + detailMetrics.height() * 0.5;
    painter.setPen(QPen(Qt::black, std::max<qreal>(1.0, detailMetrics.height() * 0.06)));
    painter.drawLine(QPointF(area.left(), ruleY), QPointF(area.right(), ruleY));
    return ruleY - area.top() + detailMetrics.height();
}

// The panel's own painting onto the page. A PDF takes it as drawn, in lines
// and text. Qt renders widgets onto a printer through a pixmap of the page's
// size, which at printer resolution is far too big: there the panel is drawn
// into an image sharp enough for print first.
void drawPanel(QPainter &painter, FrontPanel &panel, const QRectF &target, bool printer)
{
    // paint sizes the target in the panel's proportions, so one factor fits both axes.
    const qreal scale = target.width() / panel.width();
    if (!printer) {
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(scale, scale);
        panel.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
        return;
    }
    // The target width is converted to inches. A target 3000 units wide at 1200 dpi is 2.5 inches,
    // or 750 pixels at 300 dpi. For a panel 1000 wide that gives 0.75, which is raised to 1, so
    // the image is never smaller than the panel itself.
    const qreal inches = target.width() / std::max(1, painter.device()->logicalDpiX());
    const qreal imageScale = std::max<qreal>(1.0, inches * PrinterImageDpi / panel.width());
    QImage image((QSizeF(panel.size()) * imageScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The image's memory starts undefined, so it is filled first; white is what shows where the
    // panel paints nothing.
    image.fill(Qt::white);
    QPainter imagePainter(&image);
    imagePainter.setRenderHint(QPainter::Antialiasing);
    imagePainter.scale(imageScale, imageScale);
    panel.render(&imagePainter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The image painter is ended before the image is used, so all drawing is finished.
    imagePainter.end();
    painter.drawImage(target, image);
}

} // namespace

bool paint(QPagedPaintDevice &device, const OverlaySheets &sheets)
{
    // With no pages, paint reports failure without touching the device.
    if (sheets.pages.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // This flag selects the image path in drawPanel.
    const bool printer = device.devType() == QInternal::Printer;

    // One panel, never on screen, shows each page in turn.
    FrontPanel panel(FrontPanel::Surface::Paper);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.setFont(withoutLigatures(panel.font()));
    panel.resize(PanelSize);
    // show with WA_DontShowOnScreen makes the panel lay out its children without opening a window.
    panel.show(); // lays the panel out; it stays off screen
    panel.setFadersLocked(sheets.mode == PluginMode::InsertEffect);

    const QRectF area(QPointF(0, 0), QSizeF(painter.viewport().size()));
    for (int i = 0; i < sheets.pages.size(); ++i) {
        // newPage is called only between sheets; if it fails, drawing stops and false is returned.
        if (i > 0 && !device.newPage())
            return false;
        panel.setContent(sheets.pages[i], sheets.mode);
        const qreal head = drawHead(painter, area, sheets, i);
        const QRectF room = area.adjusted(0, head, 0, 0);
        // The smaller ratio wins. For a room of 2000 by 1000 and a panel of 1000 by 600, the
        // ratios are 2 and 1.67, so the panel is drawn 1667 by 1000, centred across and set
        // against the head.
        const qreal scale =
            std::min(room.width() / PanelSize.width(), room.height() / PanelSize.height());
        const QSizeF size = QSizeF(PanelSize) * scale;
        const QRectF target(QPointF(room.center().x() - size.width() / 2, room.top()), size);
        drawPanel(painter, panel, target, printer);
    }
    panel.hide();
    // The result of end tells whether the device took the whole drawing.
    return painter.end();
}

QByteArray pdf(const OverlaySheets &sheets)
{
    QByteArray bytes;
    // The QBuffer writes straight into bytes.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("%1 on the Corvessa").arg(sheets.plugin));
    writer.setCreator(QStringLiteral("Corvessa Mapper"));
    writer.setPageLayout(QPageLayout(localPaper(), QPageLayout::Landscape,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    // On failure, whatever the writer produced is dropped and an empty array is returned.
    if (!paint(writer, sheets))
        return {};
    buffer.close();
    return bytes;
}

void printWithPreview(EditorSession &session, QWidget *parent)
{
    OverlayExport &overlay = session.overlay();
    if (!overlay.canExport())
        return;
    const OverlaySheets sheets = overlay.sheets();
    // HighResolution uses the printer's own resolution, which is why drawPanel goes through an
    // image for printers.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("%1 overlay").arg(sheets.plugin));
    printer.setPageLayout(QPageLayout(localPaper(), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("overlayPrintPreview"));
    preview.setWindowTitle(QObject::tr("Print Overlay"));
    // The preview emits paintRequested whenever it needs the pages, and again when the user
    // prints. The sheets are captured by reference and stay alive while exec runs.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&overlay, &sheets](QPrinter *target) {
                         if (!paint(*target, sheets))
                             overlay.reportPrintFailure(target->printerName());
                     });
    preview.exec();
}

void exportPdf(EditorSession &session, QWidget *parent)
{
    OverlayExport &overlay = session.overlay();
    if (!overlay.canExport())
        return;
    const QString proposed = overlay.defaultPdfPath();
    QFileDialog dialog(parent, QObject::tr("Export Overlay as PDF"));
    dialog.setObjectName(QStringLiteral("overlayPdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QObject::tr("PDF documents (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The proposed path is split into a folder and a file name for the dialog.
    dialog.setDirectory(QFileInfo(proposed).absolutePath());
    dialog.selectFile(QFileInfo(proposed).fileName());
    // On cancel, or when no file was chosen, nothing is written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The PDF is made only now; if it cannot be made, writePdf receives an empty array.
    overlay.writePdf(dialog.selectedFiles().constFirst(), pdf(overlay.sheets()));
}

} // namespace OverlayPrinter
