#pragma once

#include "model/AtomicWriter.h"
#include "model/MappingStore.h"

#include <QString>

#include <functional>

class FileOpener;
class MappingDocument;
class UserPrompts;

// Save, recall and chart export for the loaded plug-in, with their messages.
class FileActions
{
public:
    // `reload` reads the plug-in's file again after a backup was put back.
    FileActions(MappingDocument &document, UserPrompts &prompts, FileOpener &opener,
                std::function<void()> reload, const AtomicWriter &writer = AtomicWriter::standard())
        : m_document(document), m_prompts(prompts), m_opener(opener), m_reload(std::move(reload)),
          m_writer(writer)
    {
    }

    static QString chartPath(const QString &live);

    // vxExportToPlist: writes the mapping into the plug-in's file, with backups.
    // Returns true when it was saved.
    bool saveMapping();
    // vxRecallOriginalMapping, vxRecallPreviousMapping.
    void recallBackup(MappingStore::Backup backup);
    // vxCreateChart: writes the HTML chart beside the file and opens it.
    void exportChart();

    bool canSave() const;
    bool canRecall() const;
    bool canExportChart() const;

private:
    MappingDocument &m_document;
    UserPrompts &m_prompts;
    FileOpener &m_opener;
    std::function<void()> m_reload;
    const AtomicWriter &m_writer;
};
