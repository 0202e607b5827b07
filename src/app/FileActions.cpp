/*
 * Moves the session's loaded mapping between memory and files. Saving writes the slot list and
 * mode into the file the location label shows. Recalling copies a chosen backup over that file and
 * loads it again. The chart writes the state's HTML next to the plug-in's file. Every outcome is
 * reported through the session's alert sink, and all file output goes through the writer given to
 * the constructor.
 */
#include "app/FileActions.h"

#include "app/EditorSession.h"
#include "chart/ChartText.h"
#include "chart/FileOpener.h"
#include "mapping/MappingStore.h"
#include "mapping/PlistKeys.h"
#include "panel/AlertSink.h"

namespace {
// Builds the alert body for a failed save or recall: the writer's error text, then the live file's
// path, which the message says was not changed.
QString failureDetail(const QString &error, const QString &livePath)
{
    return QStringLiteral("%1\n\nThe plug-in's file was left as it was:\n\n%2").arg(error, livePath);
}
} // namespace

// The chart sits beside the plug-in's file, named as its full path plus a dot and the chart
// suffix.
QString FileActions::chartPath(const QString &live)
{
    return live + QLatin1Char('.') + QLatin1String(PlistFiles::ChartSuffix);
}

void FileActions::exportToPlist()
{
    // The file the location label shows is the one that was loaded.
    const QString live = m_session.texts().plistLocation;
    // With no location nothing was loaded, and with no layout there is nothing to write, so both
    // cases return without any alert.
    if (live.isEmpty() || !m_session.hasLayout())
        return;
    const MappingState &state = m_session.state();
    const MappingStore::Result result =
        MappingStore::save(live, state.slotList, state.pluginMode, m_writer);
    if (!result.ok()) {
        m_session.alerts().alertUser(QStringLiteral("Mapping has not been saved"),
                                     failureDetail(result.error, live));
        return;
    }
    // The flag is cleared only after a successful write, so closeEvent can tell a failed save by
    // the flag still being set.
    m_session.setUnsavedEdits(false);
    // The success message gives the backup path built with the previous suffix, which is the copy
    // that Recall Previous puts back.
    m_session.alerts().alertUser(
        QStringLiteral("New Mapping has been saved"),
        QStringLiteral("Please remember to close and re-open plugin within Logic so that changes "
                       "are updated\n\n\nBackup of previous plist file has been saved here:\n\n%1")
            .arg(MappingStore::backupPath(live, QLatin1String(PlistFiles::PreviousSuffix))));
}

// Serves both recall actions: `suffix` picks the backup, and the two vx wrappers pass the original
// and previous suffixes. The steps are: check the backup exists, write it over the live file, then
// reload.
void FileActions::recallOriginalMapping(const QString &suffix)
{
    const QString live = m_session.texts().plistLocation;
    if (live.isEmpty())
        return;
    // A missing backup is reported before any write is tried, so the live file is not touched.
    if (!MappingStore::backupExists(live, suffix)) {
        m_session.alerts().alertUser(
            QStringLiteral("Recall file does not exist"),
            QStringLiteral("Please Note: Original, and Previous backup files will only exist once a "
                           "mapping has been saved, simply reselect plugin on left menu to reload "
                           "the default file again."));
        return;
    }
    const MappingStore::Result result = MappingStore::recall(live, suffix, m_writer);
    if (!result.ok()) {
        m_session.alerts().alertUser(QStringLiteral("Mapping has not been recalled"),
                                     failureDetail(result.error, live));
        return;
    }
    // The plug-in's file is read again so the tables and panel show the recalled mapping instead
    // of the one still in memory.
    m_session.reloadPlugin();
    m_session.alerts().alertUser(QStringLiteral("Recalled mapping has been applied"),
                                 QStringLiteral("Now saved as this plugins default"));
}

void FileActions::vxRecallOriginalMapping()
{
    recallOriginalMapping(QLatin1String(PlistFiles::OriginalSuffix));
}

void FileActions::vxRecallPreviousMapping()
{
    recallOriginalMapping(QLatin1String(PlistFiles::PreviousSuffix));
}

// `form` is ignored. The chart is written from the state's stored chartHtml to a path built from
// the loaded plug-in's fileLocation, not from the location label.
void FileActions::outputChartAs(const QString &form)
{
    Q_UNUSED(form) // HTML is the only form
    const auto &loaded = m_session.loadedPlugin();
    if (!loaded || !m_session.hasLayout())
        return;
    const QString path = chartPath(loaded->fileLocation);
    // The writer returns an empty string on success and error text otherwise; the HTML is first
    // reduced to ASCII with numeric character references.
    const QString error = m_writer.write(path, ChartText::toAscii(m_session.state().chartHtml));
    if (!error.isEmpty()) {
        m_session.alerts().alertUser(QStringLiteral("Chart has not been written"),
                                     QStringLiteral("cannot write %1: %2").arg(path, error));
        return;
    }
    // A failure to open is not a failure to write: the chart stays on disk and the alert tells the
    // user where it is.
    if (!m_opener.openFile(path))
        m_session.alerts().alertUser(QStringLiteral("Chart could not be opened"),
                                     QStringLiteral("The chart has been written here:\n\n%1").arg(path));
}
