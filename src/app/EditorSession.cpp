/*
 * Holds one editor window's state: a catalogue of plug-ins scanned from the home folder, and the
 * loaded plug-in's parameters. Each is shown through a proxy view with its own selection model.
 * Picking a catalogue row copies that entry, reads its mapping file into the parameter table and
 * the shared state, and builds page 1. Texts and panel contents go out through the textsChanged
 * and panelChanged signals. Unsaved edits make both loading and mode changes ask before
 * discarding.
 */
#include "app/EditorSession.h"

#include "catalogue/PluginScanner.h"
#include "chart/ChartText.h"
#include "mapping/PageGeometry.h"
#include "mapping/ParameterOrderFile.h"
#include "panel/AlertSink.h"

EditorSession::EditorSession(QString home, AlertSink &alerts, QObject *parent)
    : QObject(parent),
      m_home(std::move(home)),
      m_alerts(alerts),
      m_catalogueSelection(&m_catalogueView),
      m_parameterSelection(&m_parameterView)
{
    // The two tables' arranged rows, named as the window's outlets.
    m_catalogueView.setParent(this);
    m_catalogueView.setObjectName(QStringLiteral("myArrayController"));
    m_parameterView.setParent(this);
    m_parameterView.setObjectName(QStringLiteral("arrayControllerPlistSelected"));
    m_catalogueView.setSourceModel(&m_catalogue);
    m_catalogueView.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_catalogueView.setSortCaseSensitivity(Qt::CaseInsensitive);
    // A key column of -1 matches the filter text against every column of a catalogue row.
    m_catalogueView.setFilterKeyColumn(-1);
    m_parameterView.setSourceModel(&m_parameters);
}

void EditorSession::setTexts(const EditorTexts &texts)
{
    m_texts = texts;
    emit textsChanged();
}

void EditorSession::updateHelperDisplay(const QString &text)
{
    m_texts.helper = text;
    emit textsChanged();
}

void EditorSession::btnRunCheck()
{
    // The parameter table is cleared as well, so no stale parameters stay on screen. m_loaded is
    // kept, which reselectLoadedPlugin relies on.
    m_catalogue.clear();
    m_parameters.clear();
    m_catalogue.setEntries(PluginScanner::scanHome(m_home));
    EditorTexts texts = m_texts;
    texts.screenTitle = QStringLiteral("Please Select a plugin");
    texts.helper = QStringLiteral("Please Select a Plugin");
    setTexts(texts);
}

const PluginEntry *EditorSession::selectedPlugin() const
{
    const QModelIndexList rows = m_catalogueSelection.selectedRows();
    if (rows.isEmpty())
        return nullptr;
    // The selected row belongs to the sorted and filtered view, so it is mapped back to the
    // catalogue's own row before entryAt.
    return m_catalogue.entryAt(m_catalogueView.mapToSource(rows.first()).row());
}

void EditorSession::selectPlugin(int sourceRow)
{
    // This is the reverse mapping: a catalogue row becomes the index the view shows, which is what
    // the selection model works on.
    const QModelIndex index = m_catalogueView.mapFromSource(m_catalogue.index(sourceRow, 0));
    m_catalogueSelection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
}

void EditorSession::tablePluginSelected()
{
    // Picking nothing leaves whatever is loaded as it is.
    if (!selectedPlugin() || m_reselecting)
        return;
    // When the user keeps the edits, the selection goes back to the loaded plug-in, so the table
    // matches what is being edited. m_reselecting keeps that move from counting as a new pick.
    if (!mayDiscardEdits()) {
        reselectLoadedPlugin();
        return;
    }
    closeAllAuxillaryWindows();
    plugInSelected();
}

void EditorSession::closeAllAuxillaryWindows()
{
    emit auxiliaryWindowsCloseRequested();
}

void EditorSession::plugInSelected()
{
    const PluginEntry *selected = selectedPlugin();
    if (!selected)
        return;
    // The entry is copied, so the loaded plug-in stays known after a rescan clears the catalogue.
    m_loaded = *selected;
    reloadPlugin();
}

void EditorSession::reloadPlugin()
{
    if (!m_loaded)
        return;
    m_state.currentPage = 1;
    selectParameterRow(0);
    EditorTexts texts = m_texts;
    texts.screenTitle = QStringLiteral("%1 (%2)").arg(m_loaded->plugin, m_loaded->type);
    texts.plistLocation = m_loaded->fileLocation;
    setTexts(texts);
    // The stamp hands over the file as it left it on disk, so it is parsed once.
    const auto stamp = ParameterOrderFile::vexlanizePlistFile(m_loaded->fileLocation);
    // With checkMode 1, applyLayout calls changePlugInMode, which updates the texts and builds the
    // panel for page 1.
    if (stamp.root) {
        applyLayout(MappingReader::fromLists(MappingReader::modeElement(stamp.root), stamp.unique,
                                             stamp.order, 1, m_state.pluginMode),
                    1);
    } else {
        // Without a root from the stamp, the file is read again from its path.
        readPlistFile(m_loaded->fileLocation, 1);
    }
    // Applying the mode has shown page 1 already; showing it again would
    // only build the same panel and chart twice.
    selectParameterRow(0);
}

// With read set to 1, the file is re-read with checkMode 0, so applyLayout does not call back into
// this method. applyLayout in turn calls here with read 0, which keeps the two from calling each
// other endlessly.
void EditorSession::changePlugInMode(int mode, int read)
{
    m_state.pluginMode = mode;
    EditorTexts texts = m_texts;
    // Mode 0 maps to tag 0, and every other mode maps to tag 1.
    texts.modeTag = mode == 0 ? 0 : 1;
    if (read == 1 && m_loaded)
        readPlistFile(m_loaded->fileLocation, 0);
    if (hasLayout())
        populateKnobLabels(1);
    selectParameterRow(0);
    const QString plugin = m_loaded ? m_loaded->plugin : QString();
    if (m_state.pluginMode != 0) {
        texts.subTitle = QStringLiteral("Logic Pro Instrument Mapper");
        texts.helper = QStringLiteral("Editing %1 using Instrument Mode").arg(plugin);
        texts.fadersLockedVisible = false;
    } else {
        texts.subTitle = QStringLiteral("Logic Pro Insert/Effect Mapper");
        texts.helper = QStringLiteral("Editing %1 in Insert/Effect Mode").arg(plugin);
        texts.fadersLockedVisible = true;
    }
    texts.screenTitle = m_texts.screenTitle;
    texts.plistLocation = m_texts.plistLocation;
    setTexts(texts);
}

void EditorSession::vxPluginMode_Changed(int tag)
{
    // Before a plug-in is loaded there is nothing to lay out again.
    if (!m_loaded) {
        EditorTexts texts = m_texts;
        // Tag -1 is used only while nothing is loaded, unlike the 0 or 1 that changePlugInMode
        // sets.
        texts.modeTag = -1;
        setTexts(texts);
        return;
    }
    if (!mayDiscardEdits()) {
        // m_texts is unchanged, so listeners redraw from the mode still in use.
        emit textsChanged(); // the mode buttons go back to the mode in use
        return;
    }
    // Any nonzero tag means mode 1.
    m_state.pluginMode = tag == 0 ? 0 : 1;
    updateHelperDisplay(QStringLiteral("Reading Parameters... Please Wait..."));
    changePlugInMode(m_state.pluginMode, 1);
}

void EditorSession::readPlistFile(const QString &path, int checkMode)
{
    applyLayout(MappingReader::read(path, checkMode, m_state.pluginMode), checkMode);
}

void EditorSession::applyLayout(MappingReader::Layout layout, int checkMode)
{
    // A layout read from disk matches the file, so there are no unsaved edits at this point.
    setUnsavedEdits(false);
    m_parameters.setEntries(std::move(layout.parameters));
    // The reader's mode replaces the one it was given, so the mode stored in the file takes over.
    m_state.pluginMode = layout.mode;
    m_state.slotList = std::move(layout.slotList);
    m_state.pageCount = layout.pageCount;
    if (checkMode == 1)
        changePlugInMode(m_state.pluginMode, 0);
}

void EditorSession::populateKnobLabels(int page)
{
    const QString plugin = m_loaded ? m_loaded->plugin : QString();
    const QString location = m_loaded ? m_loaded->fileLocation : QString();
    // The chart is built from the whole state before currentPage moves; only the panel depends on
    // the page.
    m_state.chartHtml = ChartText::build(m_state, plugin, location);
    m_state.currentPage = page;
    m_panel = PanelContent::forPage(m_state, page);
    emit panelChanged();
}

std::optional<int> EditorSession::selectedParameterRow() const
{
    const QModelIndexList rows = m_parameterSelection.selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // selectedRows gives no order, so the smallest row is returned: with rows 5 and 2 selected,
    // the result is 2.
    int first = rows.first().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    return first;
}

void EditorSession::selectParameterRow(int displayRow)
{
    const QModelIndex index = m_parameterView.index(displayRow, 0);
    // An out-of-range row, as in an empty or fully filtered table, clears the selection instead of
    // selecting nothing valid.
    if (!index.isValid()) {
        m_parameterSelection.clearSelection();
        return;
    }
    m_parameterSelection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
}

void EditorSession::selectNextParameter()
{
    const auto row = selectedParameterRow();
    // At the last row nothing happens, and with no selection nothing happens either.
    if (row && *row + 1 < m_parameterView.rowCount())
        selectParameterRow(*row + 1);
}

void EditorSession::setUnsavedEdits(bool unsaved)
{
    // The signal fires only when the flag actually changes.
    if (m_unsavedEdits == unsaved)
        return;
    m_unsavedEdits = unsaved;
    emit unsavedEditsChanged(unsaved);
}

void EditorSession::filterParameters(const QString &text)
{
    m_parameterView.setFilterFixedString(text);
    // If filtering leaves no row selected, the first visible row is selected, so a selection
    // exists whenever any row is shown.
    if (!selectedParameterRow() && m_parameterView.rowCount() > 0)
        selectParameterRow(0);
}

bool EditorSession::mayDiscardEdits()
{
    if (!m_unsavedEdits)
        return true;
    const QString plugin = m_loaded ? m_loaded->plugin : QString();
    // Returns the user's answer; true means the edits may be dropped.
    return m_alerts.confirmDiscard(
        QStringLiteral("Discard unsaved changes?"),
        QStringLiteral("The mapping of %1 has changes that have not been saved. Reading the "
                       "file again will drop them.")
            .arg(plugin));
}

void EditorSession::reselectLoadedPlugin()
{
    m_reselecting = true;
    m_catalogueSelection.clearSelection();
    // Rows are matched by file location, since the catalogue may have been rescanned. If the
    // loaded plug-in is no longer listed, nothing is selected.
    for (int row = 0; m_loaded && row < m_catalogue.rowCount(); ++row) {
        if (m_catalogue.entryAt(row)->fileLocation == m_loaded->fileLocation) {
            selectPlugin(row);
            break;
        }
    }
    m_reselecting = false;
}
