#pragma once

#include "model/Mapping.h"
#include "model/PluginEntry.h"

#include <QObject>
#include <QUndoStack>

// The loaded mapping of one plug-in: the only thing that changes it. Each
// mutator makes one change and emits `changed` once; the edits a user makes
// go through undo commands on the document's stack, whose clean state means
// "no unsaved edits".
class MappingDocument : public QObject
{
    Q_OBJECT
public:
    explicit MappingDocument(QObject *parent = nullptr);
    ~MappingDocument() override;

    // A plug-in is loaded and laid out.
    bool isLoaded() const { return m_loaded; }
    const PluginEntry &plugin() const { return m_plugin; }
    QString filePath() const { return m_plugin.fileLocation; }
    const Mapping &mapping() const { return m_mapping; }
    PluginMode mode() const { return m_mapping.mode; }
    const QVector<ParameterEntry> &slotList() const { return m_mapping.slotList; }
    int pageCount() const { return m_mapping.pageCount; }
    // Why the file could not be read, when it could not: such a mapping is
    // shown but can be neither edited nor saved.
    QString readError() const { return m_readError; }
    bool isEditable() const { return m_loaded && m_readError.isEmpty(); }

    QUndoStack &undoStack() { return m_undoStack; }
    const QUndoStack &undoStack() const { return m_undoStack; }
    bool hasUnsavedEdits() const { return !m_undoStack.isClean(); }

    // Takes a mapping as read from the plug-in's file and forgets every edit.
    void load(const PluginEntry &plugin, Mapping mapping, const QString &readError = {});
    // The edits so far are what the file now holds.
    void markSaved()
    {
        m_undoStack.setClean();
        emit saved();
    }

    // Mutators for the undo commands.
    void setSlotEntry(int slot, const QString &paramNum, const QString &parameter);
    // Puts each entry's parameter on its slot, as one change.
    void setSlotEntries(const QVector<std::pair<int, ParameterEntry>> &entries);
    void exchangeSlots(int a, int b);
    // Exchanges the contents of two pages, slot by slot.
    void exchangePages(int a, int b);
    void appendPage();
    // Removes a page after the home page; returns the slots it held.
    QVector<ParameterEntry> removePage(int page);
    void insertPage(int page, const QVector<ParameterEntry> &entries);
    // Empties the home page and drops every other page.
    void clearAllPages();
    void replaceMapping(const Mapping &mapping);

signals:
    void changed();
    // A new mapping was loaded (or the file read again).
    void loaded();
    void unsavedEditsChanged(bool unsaved);
    // The mapping was written into the plug-in's file.
    void saved();

private:
    bool m_loaded = false;
    PluginEntry m_plugin;
    Mapping m_mapping;
    QString m_readError;
    QUndoStack m_undoStack;
};
