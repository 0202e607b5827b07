#pragma once

#include "app/EditorTexts.h"
#include "catalogue/CatalogueModel.h"
#include "mapping/MappingReader.h"
#include "mapping/MappingState.h"
#include "mapping/ParameterListModel.h"
#include "panel/PanelContent.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QSortFilterProxyModel>

#include <optional>

class AlertSink;

// The editor without its window: the catalogue, the loaded mapping and every
// operation on them. The window shows what this holds and calls its actions.
class EditorSession : public QObject
{
    Q_OBJECT
public:
    EditorSession(QString home, AlertSink &alerts, QObject *parent = nullptr);

    QString home() const { return m_home; }

    CatalogueModel &catalogue() { return m_catalogue; }
    QSortFilterProxyModel &catalogueView() { return m_catalogueView; }
    QItemSelectionModel &catalogueSelection() { return m_catalogueSelection; }
    ParameterListModel &parameters() { return m_parameters; }
    ParameterFilterModel &parameterView() { return m_parameterView; }
    QItemSelectionModel &parameterSelection() { return m_parameterSelection; }

    const MappingState &state() const { return m_state; }
    const PanelContent &panel() const { return m_panel; }
    const EditorTexts &texts() const { return m_texts; }
    // The plug-in whose file is loaded, if any; a rescan does not unload it.
    const std::optional<PluginEntry> &loadedPlugin() const { return m_loaded; }
    bool hasLayout() const { return m_state.pageCount >= 1 && !m_state.slotList.isEmpty(); }

    // The plug-in scan.
    void btnRunCheck();

    // Loading and mode.
    const PluginEntry *selectedPlugin() const;
    void selectPlugin(int sourceRow); // selects the row, which loads it
    void tablePluginSelected();
    void closeAllAuxillaryWindows();
    void plugInSelected();
    // Loads the loaded plug-in's file again, as picking it does.
    void reloadPlugin();
    void changePlugInMode(int mode, int read);
    void vxPluginMode_Changed(int tag);
    void updateHelperDisplay(const QString &text);
    void readPlistFile(const QString &path, int checkMode);

    // The panel refresh: shows `page` and makes it the current page.
    void populateKnobLabels(int page);

    // Edits made since the layout was last read or saved.
    bool hasUnsavedEdits() const { return m_unsavedEdits; }
    void setUnsavedEdits(bool unsaved);

    // Narrows the parameter table; when the selected row drops out of view,
    // the first row on show is selected, so a click still assigns a match.
    void filterParameters(const QString &text);

    // Selection of the parameter table, in display order.
    std::optional<int> selectedParameterRow() const;
    void selectParameterRow(int displayRow);
    void selectNextParameter();

signals:
    void textsChanged();
    void panelChanged();
    void auxiliaryWindowsCloseRequested();
    void unsavedEditsChanged(bool unsaved);

public:
    // For the editing and saving operations that work on this session.
    MappingState &mutableState() { return m_state; }
    AlertSink &alerts() { return m_alerts; }

private:
    void setTexts(const EditorTexts &texts);
    // True when there are no unsaved edits or the user lets them go.
    bool mayDiscardEdits();
    void reselectLoadedPlugin();
    void applyLayout(MappingReader::Layout layout, int checkMode);

    QString m_home;
    AlertSink &m_alerts;
    CatalogueModel m_catalogue;
    QSortFilterProxyModel m_catalogueView;
    QItemSelectionModel m_catalogueSelection;
    ParameterListModel m_parameters;
    ParameterFilterModel m_parameterView;
    QItemSelectionModel m_parameterSelection;
    MappingState m_state;
    PanelContent m_panel;
    EditorTexts m_texts;
    std::optional<PluginEntry> m_loaded;
    bool m_unsavedEdits = false;
    bool m_reselecting = false;
};
