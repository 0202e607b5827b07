/*
 * Carries out the save, backup recall and chart export commands on the loaded MappingDocument, and
 * reports each outcome to the user as an alert through UserPrompts. Each action first checks its
 * own can-predicate and returns quietly when that fails, so callers need not guard it. Every write
 * goes through the shared AtomicWriter. A successful save marks the document saved. A successful
 * recall calls the reload callback, so the document reads the replaced file again.
 */
#include "editor/FileActions.h"

#include "editor/DiscardQuestion.h"
#include "editor/FileOpener.h"
#include "editor/MappingDocument.h"
#include "editor/UserPrompts.h"
#include "model/ChartText.h"
#include "model/PlistKeys.h"

namespace {
// Message body for a failed save or recall: the store's error text, then the live file's path.
QString failureDetail(const QString &error, const QString &livePath)
{
    return QStringLiteral("%1\n\nThe plug-in's file was left as it was:\n\n%2")
        .arg(error, livePath);
}
} // namespace

// The chart lies beside the plug-in's file: the live path, a dot, then PlistFiles::ChartSuffix.
QString FileActions::chartPath(const QString &live)
{
    return live + QLatin1Char('.') + QLatin1String(PlistFiles::ChartSuffix);
}

// Saving needs a file that was read without error and a mapping with content, so a mapping shown
// after a read error is never written back.
bool FileActions::canSave() const
{
    return m_document.isEditable() && !m_document.mapping().isEmpty();
}

// Recall only needs a loaded plug-in, so a file that failed to read can still be replaced by one
// of its backups.
bool FileActions::canRecall() const
{
    return m_document.isLoaded();
}

bool FileActions::canExportChart() const
{
    // A file that could not be read has no mapping worth a chart.
    return m_document.isEditable() && !m_document.mapping().isEmpty();
}

bool FileActions::saveMapping()
{
    if (!canSave())
        return false;
    // The path is read once and used for the save, the failure text and the backup path named
    // afterwards.
    const QString live = m_document.filePath();
    const MappingStore::Result result = MappingStore::save(live, m_document.mapping(), m_writer);
    if (!result.ok()) {
        m_prompts.alertUser(QStringLiteral("Mapping has not been saved"),
                            failureDetail(result.error, live));
        return false;
    }
    // Only a successful write makes the undo stack clean; after a failure the edits still count as
    // unsaved.
    m_document.markSaved();
    m_prompts.alertUser(
        QStringLiteral("New Mapping has been saved"),
        QStringLiteral("Please remember to close and re-open plugin within Logic so that changes "
                       "are updated\n\n\nBackup of previous plist file has been saved here:\n\n%1")
            .arg(MappingStore::backupPath(live, MappingStore::Backup::Previous)));
    return true;
}

void FileActions::recallBackup(MappingStore::Backup backup)
{
    if (!canRecall())
        return;
    const QString live = m_document.filePath();
    // A missing backup is reported before the unsaved-edits question, so the user is never asked
    // to drop edits for a recall that cannot happen.
    if (!MappingStore::backupExists(live, backup)) {
        m_prompts.alertUser(
            QStringLiteral("Recall file does not exist"),
            QStringLiteral(
                "Please Note: Original, and Previous backup files will only exist once a "
                "mapping has been saved, simply reselect plugin on left menu to reload "
                "the default file again."));
        return;
    }
    // Putting a backup in place reads the file again: unsaved edits would go.
    if (!mayDropUnsavedEdits(m_prompts, m_document,
                             QStringLiteral("Recalling the backup replaces the file and will drop "
                                            "them.")))
        return;
    const MappingStore::Result result = MappingStore::recall(live, backup, m_writer);
    if (!result.ok()) {
        m_prompts.alertUser(QStringLiteral("Mapping has not been recalled"),
                            failureDetail(result.error, live));
        return;
    }
    // Without a reload callback the document is not read again here.
    if (m_reload)
        m_reload();
    m_prompts.alertUser(QStringLiteral("Recalled mapping has been applied"),
                        QStringLiteral("Now saved as this plugins default"));
}

void FileActions::exportChart()
{
    if (!canExportChart())
        return;
    // The path is worked out first so that both alerts below name the file that was written.
    const QString path = chartPath(m_document.filePath());
    // The chart is built from the mapping as it stands now, whatever page is on show.
    const QString html =
        ChartText::build(m_document.mapping(), m_document.plugin().plugin, m_document.filePath());
    // The writer returns an empty string on success and an error text otherwise.
    const QString error = m_writer.write(path, ChartText::toAscii(html));
    if (!error.isEmpty()) {
        m_prompts.alertUser(QStringLiteral("Chart has not been written"),
                            QStringLiteral("cannot write %1: %2").arg(path, error));
        return;
    }
    // A failed open does not undo the export: the file is already written, so the alert only says
    // where it is.
    if (!m_opener.openFile(path))
        m_prompts.alertUser(QStringLiteral("Chart could not be opened"),
                            QStringLiteral("The chart has been written here:\n\n%1").arg(path));
}
