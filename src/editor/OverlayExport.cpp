/*
 * Prepares the printable overlay of the loaded mapping. sheets lists the panel content and caption
 * of each page for the window to draw. The window passes the drawn PDF bytes back to writePdf. The
 * PDF's path comes from the plug-in file's path. Every failure is shown to the user in an alert.
 */
#include "editor/OverlayExport.h"

#include "editor/FileOpener.h"
#include "editor/MappingDocument.h"
#include "editor/UserPrompts.h"
#include "model/PlistKeys.h"

QString OverlayExport::pdfPath(const QString &live)
{
    return live + QLatin1Char('.') + QLatin1String(PlistFiles::OverlaySuffix);
}

QString OverlayExport::pageText(int page, int pageCount)
{
    // Page numbers start at 1: pageText(2, 3) gives "Page 2 of 3".
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}

bool OverlayExport::canExport() const
{
    return m_document.isEditable() && !m_document.mapping().isEmpty();
}

QString OverlayExport::defaultPdfPath() const
{
    // Empty when nothing is loaded. Unlike canExport, this gives a path even for a mapping that
    // could not be read.
    return m_document.isLoaded() ? pdfPath(m_document.filePath()) : QString();
}

OverlaySheets OverlayExport::sheets() const
{
    OverlaySheets sheets;
    // Gives sheets with no pages when export is not allowed.
    if (!canExport())
        return sheets;
    const Mapping &mapping = m_document.mapping();
    sheets.plugin = m_document.plugin().plugin;
    sheets.mode = mapping.mode;
    sheets.modeText = mapping.mode == PluginMode::Instrument ? QStringLiteral("Instrument mode")
                                                             : QStringLiteral("Insert/Effect mode");
    // Pages 1 to pageCount each add one sheet and one caption, so pages and pageTexts always have
    // the same length.
    for (int page = 1; page <= mapping.pageCount; ++page) {
        sheets.pages.append(PanelContent::forPage(mapping, page));
        sheets.pageTexts.append(pageText(page, mapping.pageCount));
    }
    return sheets;
}

bool OverlayExport::writePdf(const QString &path, const QByteArray &pdf)
{
    // Empty bytes mean the drawing failed; this is reported like a write error and never reaches
    // the disk.
    const QString error = pdf.isEmpty() ? QStringLiteral("the overlay could not be drawn")
                                        : m_writer.write(path, pdf);
    if (!error.isEmpty()) {
        m_prompts.alertUser(QStringLiteral("Overlay has not been written"),
                            QStringLiteral("cannot write %1: %2").arg(path, error));
        return false;
    }
    // As with the chart, a failed open still returns true, since the file is in place.
    if (!m_opener.openFile(path))
        m_prompts.alertUser(QStringLiteral("Overlay could not be opened"),
                            QStringLiteral("The overlay has been written here:\n\n%1").arg(path));
    return true;
}

void OverlayExport::reportPrintFailure(const QString &printer)
{
    // An empty printer name reads as "The printer chosen could not be started."
    m_prompts.alertUser(QStringLiteral("Overlay has not been printed"),
                        QStringLiteral("The printer %1 could not be started.")
                            .arg(printer.isEmpty() ? QStringLiteral("chosen") : printer));
}
