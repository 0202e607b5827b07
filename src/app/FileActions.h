/*
 * Declares the save, recall and chart actions that the window's buttons and shortcuts call; each
 * vx method is a parameterless entry point into one of them.
 */
#pragma once

#include "mapping/AtomicWriter.h"

#include <QString>

class EditorSession;
class FileOpener;

// Save, recall and chart export for the loaded plug-in, with their messages.
class FileActions
{
public:
    // The session and opener are held by reference and must outlive this object; the writer
    // defaults to the standard one.
    FileActions(EditorSession &session, FileOpener &opener,
                const AtomicWriter &writer = AtomicWriter::standard())
        : m_session(session), m_opener(opener), m_writer(writer)
    {
    }

    static QString chartPath(const QString &live);

    void exportToPlist();
    void recallOriginalMapping(const QString &suffix);
    void outputChartAs(const QString &form);

    void vxExportToPlist() { exportToPlist(); }
    void vxRecallOriginalMapping();
    void vxRecallPreviousMapping();
    void vxCreateChart() { outputChartAs(QStringLiteral("HTML")); }

private:
    EditorSession &m_session;
    FileOpener &m_opener;
    // Held by reference, so a writer passed in must outlive this object.
    const AtomicWriter &m_writer;
};
