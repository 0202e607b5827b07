/*
 * Holds the editor's state without its window. It owns the plug-in catalogue and the parameter
 * list, each behind a filtering proxy with its own selection model, along with the mapping
 * document, the page on show, the edit controller, the file actions and the overlay export.
 * Picking a plug-in, reloading it and switching the mode all end in load. load reads the file's
 * layout, fills the parameter table, loads the document, selects the first row and sets the mode
 * texts. The document's change signal and PageView's page signal both lead to refreshPanel, which
 * rebuilds the panel content. The window's texts live in m_texts, and every change to them goes
 * out through textsChanged.
 */
#include "editor/EditorSession.h"

#include "editor/DiscardQuestion.h"
#include "editor/EditCommands.h"
#include "editor/UserPrompts.h"
#include "model/ChartText.h"
#include "model/ParameterOrderFile.h"
#include "model/PluginScanner.h"

// m_edits, m_files and m_overlay hold references to m_document and m_pageView, and the selection
// models are built on the proxies, so this relies on those members being declared before the ones
// that use them. m_files is given reloadPlugin as its way of reading the file again.
EditorSession::EditorSession(QString home, UserPrompts &prompts, FileOpener &opener,
                             const AtomicWriter &writer, QObject *parent)
    : QObject(parent), m_home(std::move(home)), m_prompts(prompts),
      m_catalogueSelection(&m_catalogueView), m_parameterSelection(&m_parameterView),
      m_edits(m_document, m_pageView, prompts),
      m_files(
          m_document, prompts, opener, [this] { reloadPlugin(); }, writer),
      m_overlay(m_document, prompts, opener, writer)
{
    // The two tables' arranged rows, named as the window's outlets.
    m_catalogueView.setParent(this);
    m_catalogueView.setObjectName(QStringLiteral("myArrayController"));
    m_parameterView.setParent(this);
    m_parameterView.setObjectName(QStringLiteral("arrayControllerPlistSelected"));
    m_catalogueView.setSourceModel(&m_catalogue);
    m_catalogueView.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_catalogueView.setSortCaseSensitivity(Qt::CaseInsensitive);
    // In QSortFilterProxyModel, a key column of -1 matches against every column.
    m_catalogueView.setFilterKeyColumn(-1);
    // Every row reads "Editable": searching that column would match them all.
    m_catalogueView.setFilterColumns({CatalogueModel::PluginColumn, CatalogueModel::TypeColumn});
    // The catalogue keeps the scan's order; the table lists plug-ins by name.
    m_catalogueView.sort(CatalogueModel::PluginColumn, Qt::AscendingOrder);
    m_parameterView.setSourceModel(&m_parameters);

    // The panel follows the mapping and the page on show, whatever changed them.
    connect(&m_document, &MappingDocument::changed, this, &EditorSession::refreshPanel);
    connect(&m_pageView, &PageView::pageShown, this, &EditorSession::refreshPanel);
    connect(&m_document, &MappingDocument::unsavedEditsChanged, this,
            &EditorSession::unsavedEditsChanged);
}

EditorSession::~EditorSession()
{
    if (m_scanAhead.valid())
        m_scanAhead.wait(); // the walk only reads the file system; let it end
}

std::optional<PluginEntry> EditorSession::loadedPlugin() const
{
    if (!m_document.isLoaded())
        return std::nullopt;
    return m_document.plugin();
}

QString EditorSession::chartHtml() const
{
    // Nothing is loaded, so there is no chart: an empty string is returned.
    if (!m_document.isLoaded())
        return {};
    return ChartText::build(m_document.mapping(), m_document.plugin().plugin,
                            m_document.filePath());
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

void EditorSession::startScanAhead()
{
    // Only one scan runs ahead at a time. Once scanPlugins has taken its result the future is no
    // longer valid, so a later call can start a new scan.
    if (!m_scanAhead.valid())
        m_scanAhead = std::async(std::launch::async, PluginScanner::scanHome, m_home);
}

void EditorSession::scanPlugins()
{
    m_catalogue.clear();
    m_parameters.clear();
    // get() blocks until the scan ends and leaves the future invalid, so the next scanPlugins
    // scans on this thread unless startScanAhead is called again first.
    m_catalogue.setEntries(m_scanAhead.valid() ? m_scanAhead.get()
                                               : PluginScanner::scanHome(m_home));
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
    // The selected rows are proxy rows in name order, so they are mapped back to the catalogue's
    // own row. Only the first selected row counts.
    return m_catalogue.entryAt(m_catalogueView.mapToSource(rows.first()).row());
}

void EditorSession::selectPlugin(int sourceRow)
{
    // The catalogue row is mapped to its place in the sorted, filtered view before it is selected.
    const QModelIndex index = m_catalogueView.mapFromSource(m_catalogue.index(sourceRow, 0));
    m_catalogueSelection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
}

void EditorSession::pickSelectedPlugin()
{
    // Picking nothing leaves whatever is loaded as it is.
    const PluginEntry *selected = selectedPlugin();
    // reselectLoadedPlugin sets m_reselecting while it moves the selection, so the selection
    // changes it makes neither ask the user nor load anything.
    if (!selected || m_reselecting)
        return;
    const PluginEntry picked = *selected;
    // Decides which message the user sees: reading the same file again, or opening another
    // plug-in.
    const bool same = m_document.isLoaded() && m_document.filePath() == picked.fileLocation;
    const QString what = same ? QStringLiteral("Reading the file again will drop them.")
                              : QStringLiteral("Opening %1 will drop them.").arg(picked.plugin);
    if (!mayDiscardEdits(what)) {
        // When the user keeps the edits, the table's selection goes back to the plug-in that is
        // still loaded.
        reselectLoadedPlugin();
        return;
    }
    // Auxiliary windows are asked to close before the new mapping replaces the old one.
    emit auxiliaryWindowsCloseRequested();
    load(picked, std::nullopt);
}

void EditorSession::reloadPlugin()
{
    if (m_document.isLoaded())
        load(m_document.plugin(), std::nullopt);
}

void EditorSession::switchMode(PluginMode mode)
{
    // Before a plug-in is loaded there is nothing to lay out again.
    if (!m_document.isLoaded()) {
        EditorTexts texts = m_texts;
        // -1 marks that no mode is in use, so the mode buttons show none.
        texts.modeTag = -1;
        setTexts(texts);
        return;
    }
    if (!mayDiscardEdits(QStringLiteral("Switching the mode reads the file again and will drop "
                                        "them."))) {
        emit textsChanged(); // the mode buttons go back to the mode in use
        return;
    }
    updateHelperDisplay(QStringLiteral("Reading Parameters... Please Wait..."));
    load(m_document.plugin(), mode);
}

void EditorSession::load(const PluginEntry &plugin, std::optional<PluginMode> forcedMode)
{
    EditorTexts texts = m_texts;
    // For example, plug-in "Synth" of type "Instrument" gives the title "Synth (Instrument)".
    texts.screenTitle = QStringLiteral("%1 (%2)").arg(plugin.plugin, plugin.type);
    texts.plistLocation = plugin.fileLocation;
    setTexts(texts);

    MappingReader::Layout layout;
    if (forcedMode) {
        // A mode switch lays the file out again as it stands; it stamps nothing.
        layout = MappingReader::read(plugin.fileLocation, forcedMode);
    } else {
        // The stamp hands over the file as it left it on disk, so it is parsed once.
        const auto stamp = ParameterOrderFile::stampDistinctEntries(plugin.fileLocation);
        // When the stamp hands back no root, the file is read the plain way instead.
        if (stamp.root)
            layout = MappingReader::fromLists(MappingReader::modeElement(stamp.root), stamp.unique,
                                              stamp.order, std::nullopt);
        else
            layout = MappingReader::read(plugin.fileLocation, std::nullopt);
    }
    m_parameters.setEntries(std::move(layout.parameters));
    // Asked for before the document loads, so that the panel built from the load's change shows
    // page 1.
    m_pageView.setPageForNextChange(1);
    m_document.load(plugin, std::move(layout.mapping), layout.error);
    // Selects the first row of the new table, so a click on a control can assign straight away.
    selectParameterRow(0);
    applyModeTexts();
    // The document is loaded even when reading failed, so the failure shows up as a non-editable
    // mapping. The alert is only shown when a plug-in is picked or read again, not when the mode
    // is switched.
    if (!layout.error.isEmpty() && !forcedMode) {
        m_prompts.alertUser(
            QStringLiteral("The plug-in's file cannot be read"),
            QStringLiteral("%1\n\nThe mapping of %2 cannot be edited or saved until its file can "
                           "be read as a property list:\n\n%3")
                .arg(layout.error, plugin.plugin, plugin.fileLocation));
    }
    emit pluginLoaded();
}

void EditorSession::applyModeTexts()
{
    EditorTexts texts = m_texts;
    const PluginMode mode = m_document.mode();
    const QString plugin = m_document.plugin().plugin;
    texts.modeTag = modeNumber(mode);
    // Each mode has its own subtitle and helper text; fadersLockedVisible is true only outside
    // Instrument mode.
    if (mode == PluginMode::Instrument) {
        texts.subTitle = QStringLiteral("Logic Pro Instrument Mapper");
        texts.helper = QStringLiteral("Editing %1 using Instrument Mode").arg(plugin);
        texts.fadersLockedVisible = false;
    } else {
        texts.subTitle = QStringLiteral("Logic Pro Insert/Effect Mapper");
        texts.helper = QStringLiteral("Editing %1 in Insert/Effect Mode").arg(plugin);
        texts.fadersLockedVisible = true;
    }
    // An unreadable file replaces the mode's helper text, whichever mode it is in.
    if (!m_document.isEditable())
        texts.helper = QStringLiteral("The file of %1 cannot be read: its mapping cannot be "
                                      "edited or saved")
                           .arg(plugin);
    setTexts(texts);
}

void EditorSession::showPage(int page)
{
    m_pageView.showPage(page);
}

bool EditorSession::showMappingAsEdit(MappingReader::Layout layout, const QString &what)
{
    // False is returned and nothing is pushed when the loaded file could not be read or nothing is
    // loaded.
    if (!m_document.isEditable())
        return false;
    // The table's rows change with the mapping; the first row is selected
    // again, as after any load.
    const auto offer = [this](const QVector<ParameterEntry> &parameters) {
        m_parameters.setEntries(parameters);
        selectParameterRow(0);
    };
    // The table's current rows are taken as the "before" list at the moment of the push.
    // QUndoStack::push runs redo at once, so the replacement shows straight away.
    m_document.undoStack().push(new ReplaceMappingCommand(
        m_document, m_pageView, std::move(layout.mapping), m_parameters.entries(),
        std::move(layout.parameters), offer, what));
    // The replacement mapping may be in the other mode, so the mode texts are set again.
    applyModeTexts();
    return true;
}

void EditorSession::refreshPanel()
{
    // An undo can bring back a mapping of the other mode: the mode texts follow.
    if (m_document.isLoaded() && m_texts.modeTag != modeNumber(m_document.mode()))
        applyModeTexts();
    // Rebuilt from the mapping as it stands and the page on show, and then both the panel and the
    // action states are signalled.
    m_panel = PanelContent::forPage(m_document.mapping(), m_pageView.currentPage());
    emit panelChanged();
    emit actionStateChanged();
}

void EditorSession::clickControl(int controlNumber)
{
    // When nothing is loaded or the mapping is empty, a click does nothing at all.
    if (!hasLayout())
        return;
    if (!m_document.isEditable()) {
        updateHelperDisplay(QStringLiteral("The file of %1 cannot be read: its mapping cannot be "
                                           "edited or saved")
                                .arg(m_document.plugin().plugin));
        return;
    }
    const std::optional<ParameterEntry> entry = selectedParameter();
    // A missing selection is passed on as a null entry, which the controller reports as Ignored.
    const auto outcome = m_edits.clickControl(controlNumber, entry ? &*entry : nullptr);
    if (outcome == EditController::ClickOutcome::Assigned) {
        // A run of clicks lays parameters out one after another; the blank
        // entry stays selected to clear several controls.
        if (entry->parameter != QLatin1String(ParameterEntry::EmptyParameter))
            selectNextParameter();
    } else if (outcome == EditController::ClickOutcome::Ignored && !entry) {
        updateHelperDisplay(QStringLiteral("Select a parameter in the list first, then click a "
                                           "control to put it there"));
    }
}

std::optional<int> EditorSession::selectedParameterRow() const
{
    const QModelIndexList rows = m_parameterSelection.selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // The lowest selected display row wins; for example, with rows 4 and 2 selected, the result is
    // 2.
    int first = rows.first().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    return first;
}

std::optional<ParameterEntry> EditorSession::selectedParameter() const
{
    const auto row = selectedParameterRow();
    if (!row)
        return std::nullopt;
    const QModelIndex shown = m_parameterView.index(*row, 0);
    if (!shown.isValid())
        return std::nullopt;
    // The display row goes through the filter proxy to a row in the model, which is checked
    // against the entries list before it is read.
    const int source = m_parameterView.mapToSource(shown).row();
    if (source < 0 || source >= m_parameters.entries().size())
        return std::nullopt;
    return m_parameters.entries().at(source);
}

void EditorSession::selectParameterRow(int displayRow)
{
    const QModelIndex index = m_parameterView.index(displayRow, 0);
    // An out-of-range row, for example in an empty or fully filtered table, leaves nothing
    // selected.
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
    // On the last row on show the selection stays where it is.
    if (row && *row + 1 < m_parameterView.rowCount())
        selectParameterRow(*row + 1);
}

void EditorSession::filterParameters(const QString &text)
{
    m_parameterView.setFilterFixedString(text);
    // When no row remains selected after the filter, the first row on show is selected, so a click
    // still assigns a match.
    if (!selectedParameterRow() && m_parameterView.rowCount() > 0)
        selectParameterRow(0);
}

bool EditorSession::mayDiscardEdits(const QString &what)
{
    return mayDropUnsavedEdits(m_prompts, m_document, what);
}

bool EditorSession::mayClose()
{
    if (!hasUnsavedEdits())
        return true;
    const auto answer = m_prompts.askSaveBeforeClose(
        QStringLiteral("Unsaved mapping"),
        QStringLiteral("The mapping of %1 has changes that have not been saved.")
            .arg(m_document.plugin().plugin));
    // Cancel keeps the window open; Discard lets it close without saving.
    switch (answer) {
    case UserPrompts::CloseAnswer::Cancel:
        return false;
    case UserPrompts::CloseAnswer::Discard:
        return true;
    case UserPrompts::CloseAnswer::Save:
        return m_files.saveMapping(); // a failed save said why; the window stays
    }
    // Reached only for an answer that none of the cases handle, and it keeps the window open.
    return false;
}

void EditorSession::reselectLoadedPlugin()
{
    m_reselecting = true;
    m_catalogueSelection.clearSelection();
    // Nothing loaded means the selection is only cleared. Otherwise the first catalogue row with
    // the loaded file's path is selected again.
    for (int row = 0; m_document.isLoaded() && row < m_catalogue.rowCount(); ++row) {
        if (m_catalogue.entryAt(row)->fileLocation == m_document.filePath()) {
            selectPlugin(row);
            break;
        }
    }
    m_reselecting = false;
}
