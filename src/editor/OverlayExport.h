#pragma once

#include "model/AtomicWriter.h"
#include "model/PanelContent.h"
#include "model/PluginMode.h"

#include <QString>
#include <QVector>

class FileOpener;
class MappingDocument;
class UserPrompts;

// What a printed overlay shows: one sheet per controller page, each with the
// panel's labels for that page, the plug-in's name, the mode and the page.
struct OverlaySheets
{
    QString plugin;
    PluginMode mode = PluginMode::Instrument;
    QString modeText;            // "Instrument mode", "Insert/Effect mode"
    QVector<PanelContent> pages; // page 1 first
    QStringList pageTexts;       // "Page 1 of 3", ...
};

// The printable overlay of the loaded mapping, and where its PDF goes: beside
// the parameter-order file, written whole or not at all. Drawing it is the
// window's business; this side says what to draw and puts the bytes in place.
class OverlayExport
{
public:
    OverlayExport(MappingDocument &document, UserPrompts &prompts, FileOpener &opener,
                  const AtomicWriter &writer = AtomicWriter::standard())
        : m_document(document), m_prompts(prompts), m_opener(opener), m_writer(writer)
    {
    }

    static QString pdfPath(const QString &live); // CSParameterOrder.plist.pdf
    static QString pageText(int page, int pageCount);

    // A mapping worth a sheet is loaded (as for the chart).
    bool canExport() const;
    // Where the PDF goes unless the user says otherwise.
    QString defaultPdfPath() const;
    OverlaySheets sheets() const;

    // Puts the PDF at `path` in one step and opens it; a failure is said in
    // an alert, as the chart's is, and leaves no file. True when written.
    bool writePdf(const QString &path, const QByteArray &pdf);
    // The printer would not take the sheets.
    void reportPrintFailure(const QString &printer);

private:
    MappingDocument &m_document;
    UserPrompts &m_prompts;
    FileOpener &m_opener;
    const AtomicWriter &m_writer;
};
