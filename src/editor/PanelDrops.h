#pragma once

#include "model/ParameterEntry.h"

#include <QString>
#include <QVector>

#include <memory>

class MappingDocument;
class PageView;
class ParameterListModel;
class QMimeData;

// What a drag onto the drawn panel carries and what dropping it does. Rows
// of the parameter table dropped on a control are put there, and on the
// controls after it, as a click would put them; a control dropped on another
// exchanges the two slots. Each drop is one undo step. The widgets only turn
// events into these calls.
class PanelDrops
{
public:
    // The MIME types of the two kinds of drag.
    static QString parametersType(); // rows of the parameter table
    static QString controlType();    // a control of the panel, with the slot it showed

    // A drag's contents as read back from its MIME data.
    struct Payload
    {
        enum class Kind { Nothing, Parameters, Control };
        Kind kind = Kind::Nothing;
        QVector<ParameterEntry> parameters; // in the table's order
        QString file;                       // control drags: the mapping's file
        int slot = -1;                      // control drags: the slot under the control
        int control = -1;                   // control drags: where the drag began
        int page = 0;                       // control drags: the page on show then
    };

    PanelDrops(MappingDocument &document, PageView &pages, const ParameterListModel &parameters)
        : m_document(document), m_pages(pages), m_parameters(parameters)
    {
    }

    // What dragging these rows (in the table's order) carries.
    static std::unique_ptr<QMimeData> parametersMime(const QVector<ParameterEntry> &rows);
    // What dragging a control carries: its slot with the page on show. Null
    // when the control carries nothing in this mode or nothing can be edited.
    std::unique_ptr<QMimeData> controlMime(int control) const;
    // Reads a drag; one this editor cannot drop here reads as Nothing: another
    // plug-in's parameters, or a control of another mapping.
    Payload read(const QMimeData *mime) const;

    // The controls a drop on `control` would fill, in order; empty when the
    // drop is refused there (a control the mode does not page, a drop that
    // would change nothing, a mapping that cannot be edited).
    QVector<int> receivingControls(const Payload &payload, int control) const;
    // Drops on `control` as one undo step; false when refused or when it
    // would change nothing.
    bool drop(const Payload &payload, int control);

private:
    QString controlOnPage(int control, int page) const;
    bool dropParameters(const Payload &payload, int control);
    bool dropControl(const Payload &payload, int control);

    MappingDocument &m_document;
    PageView &m_pages;
    const ParameterListModel &m_parameters;
};
