#pragma once

#include "editor/PanelDrops.h"
#include "ui/ControlTable.h"

#include <QObject>
#include <QPoint>

#include <array>

class EditorSession;
class FrontPanel;
class PanelControlButton;
class QDropEvent;
class QMouseEvent;

// Drag and drop on the drawn panel. Rows dragged from the parameter table and
// controls dragged from the panel are dropped on a control; the drop itself is
// the editor's (PanelDrops), this only turns events into its calls. While a
// drag is over the panel, the controls that would receive it are highlighted;
// a control the mode does not page refuses it (no highlight, the not-allowed
// cursor); the drag moving onto a page arrow turns the page.
class PanelDragDrop : public QObject
{
    Q_OBJECT
public:
    // Watches `panel` and its controls; lives as long as the panel.
    PanelDragDrop(FrontPanel &panel, EditorSession &session);

    // The control under `point` (panel coordinates), counting its label, or -1.
    int controlAt(QPointF point) const;
    // The page action of the arrow under `point` ("nextPageButtonPressed", ...), or "".
    QString arrowAt(QPointF point) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool dragOver(QDropEvent *event);
    bool dropped(QDropEvent *event);
    void endHover();
    void highlight(const QVector<int> &controls);
    bool controlMouseEvent(PanelControlButton *control, QMouseEvent *event);
    void dragControl(PanelControlButton *control);

    FrontPanel &m_panel;
    EditorSession &m_session;
    PanelDrops m_drops;
    std::array<PanelControlButton *, ControlTable::ControlCount> m_controls{};
    PanelDrops::Payload m_payload; // what the drag over the panel carries
    QString m_arrow;               // the arrow the drag is over, once it turned the page
    int m_pressedControl = -1;     // a drag of a control starts from a press on it
    QPoint m_pressPoint;
};
