#pragma once

#include "editor/CatalogueModel.h"
#include "editor/EditController.h"
#include "editor/EditorTexts.h"
#include "editor/FileActions.h"
#include "editor/MappingDocument.h"
#include "editor/NaturalSortProxy.h"
#include "editor/OverlayExport.h"
#include "editor/PageView.h"
#include "editor/ParameterListModel.h"
#include "model/MappingReader.h"
#include "model/PanelContent.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QSortFilterProxyModel>

#include <future>
#include <optional>

class FileOpener;
class UserPrompts;

// The editor without its window: the catalogue, the loaded mapping document,
// the page on show and the window's texts. It picks and loads plug-ins and
// switches modes; edits go through `edits()`, files through `files()`.
class EditorSession : public QObject
{
    Q_OBJECT
public:
    EditorSession(QString home, UserPrompts &prompts, FileOpener &opener,
                  const AtomicWriter &writer = AtomicWriter::standard(), QObject *parent = nullptr);
    ~EditorSession() override;

    QString home() const { return m_home; }

    CatalogueModel &catalogue() { return m_catalogue; }
    QSortFilterProxyModel &catalogueView() { return m_catalogueView; }
    QItemSelectionModel &catalogueSelection() { return m_catalogueSelection; }
    ParameterListModel &parameters() { return m_parameters; }
    ParameterFilterModel &parameterView() { return m_parameterView; }
    QItemSelectionModel &parameterSelection() { return m_parameterSelection; }

    MappingDocument &document() { return m_document; }
    const MappingDocument &document() const { return m_document; }
    EditController &edits() { return m_edits; }
    FileActions &files() { return m_files; }
    OverlayExport &overlay() { return m_overlay; }
    PageView &pageView() { return m_pageView; }

    int currentPage() const { return m_pageView.currentPage(); }
    const PanelContent &panel() const { return m_panel; }
    const EditorTexts &texts() const { return m_texts; }
    // The plug-in whose file is loaded, if any; a rescan does not unload it.
    std::optional<PluginEntry> loadedPlugin() const;
    bool hasLayout() const { return m_document.isLoaded() && !m_document.mapping().isEmpty(); }
    bool hasUnsavedEdits() const { return m_document.hasUnsavedEdits(); }
    // The chart of the mapping as it stands, built when asked for.
    QString chartHtml() const;

    // btnRunCheck: the plug-in scan. When a scan was started ahead, its
    // result is taken (waiting for it if need be).
    void scanPlugins();
    // Starts the scan on another thread, so it runs while the window is
    // being built; the next scanPlugins() takes its result.
    void startScanAhead();

    // Loading and mode.
    const PluginEntry *selectedPlugin() const;
    void selectPlugin(int sourceRow); // selects the row, which the window then loads
    // tablePluginSelected: loads the selected row, asking first when that
    // drops unsaved edits.
    void pickSelectedPlugin();
    // Loads the loaded plug-in's file again, as picking it does.
    void reloadPlugin();
    // vxPluginMode_Changed: the user chose a mode; the file is read again in it.
    void switchMode(PluginMode mode);
    void updateHelperDisplay(const QString &text);

    // Shows `page` on the panel.
    void showPage(int page);

    // Shows a mapping read from another file (a community download) in place
    // of the loaded one, as one undoable edit named `what`: page 1, its
    // parameters in the table, the first row selected. The plug-in's own file
    // is untouched until the user saves. False when nothing editable is loaded.
    bool showMappingAsEdit(MappingReader::Layout layout, const QString &what);

    // A click on a panel control: the selected parameter goes onto it.
    void clickControl(int controlNumber);

    // Narrows the parameter table; when the selected row drops out of view,
    // the first row on show is selected, so a click still assigns a match.
    void filterParameters(const QString &text);

    // Selection of the parameter table, in display order.
    std::optional<int> selectedParameterRow() const;
    std::optional<ParameterEntry> selectedParameter() const;
    void selectParameterRow(int displayRow);
    void selectNextParameter();

    // The quit decision: true when the window may close. Unsaved edits are
    // only given up when the user says so; a failed save keeps the window.
    bool mayClose();

signals:
    void textsChanged();
    void panelChanged();
    void auxiliaryWindowsCloseRequested();
    // A plug-in's file was read into the document (picked, read again or
    // laid out in another mode), and everything that follows a load is done.
    void pluginLoaded();
    void unsavedEditsChanged(bool unsaved);
    // Anything that decides which actions can run changed.
    void actionStateChanged();

private:
    void setTexts(const EditorTexts &texts);
    // True when there are no unsaved edits or the user lets them go; `what`
    // says what would drop them.
    bool mayDiscardEdits(const QString &what);
    void reselectLoadedPlugin();
    void load(const PluginEntry &plugin, std::optional<PluginMode> forcedMode);
    void applyModeTexts();
    void refreshPanel();

    QString m_home;
    UserPrompts &m_prompts;
    CatalogueModel m_catalogue;
    NaturalSortProxy m_catalogueView; // by plug-in name, as people read it
    QItemSelectionModel m_catalogueSelection;
    ParameterListModel m_parameters;
    ParameterFilterModel m_parameterView;
    QItemSelectionModel m_parameterSelection;
    MappingDocument m_document;
    PageView m_pageView;
    EditController m_edits;
    FileActions m_files;
    OverlayExport m_overlay;
    PanelContent m_panel;
    EditorTexts m_texts;
    bool m_reselecting = false;
    std::future<QVector<PluginEntry>> m_scanAhead;
};
