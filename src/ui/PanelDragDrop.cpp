#include "ui/PanelDragDrop.h"

#include "editor/EditorSession.h"
#include "ui/FrontPanel.h"
#include "ui/PanelControlButton.h"
#include "ui/PanelGeometry.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

using PanelGeometry::PageItem;

namespace {

struct Arrow
{
    PageItem item;
    const char *action;
};

// The page arrows a drag can turn the page with.
constexpr Arrow Arrows[] = {
    {PageItem::FirstPage, "firstPageButtonPressed"},
    {PageItem::PrevPage, "prevPageButtonPressed"},
    {PageItem::NextPage, "nextPageButtonPressed"},
    {PageItem::LastPage, "lastPageButtonPressed"},
};

bool isDragEvent(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

} // namespace

PanelDragDrop::PanelDragDrop(FrontPanel &panel, EditorSession &session)
    : QObject(&panel), m_panel(panel), m_session(session),
      m_drops(session.document(), session.pageView(), session.parameters())
{
    // The controls and labels take no drops themselves: Qt hands a drag over
    // any of them to the panel, which hit-tests it.
    panel.setAcceptDrops(true);
    panel.installEventFilter(this);
    for (PanelControlButton *control : panel.findChildren<PanelControlButton *>()) {
        m_controls[control->controlNumber()] = control;
        control->installEventFilter(this);
    }
}

int PanelDragDrop::controlAt(QPointF point) const
{
    const QSizeF size(m_panel.size());
    const int control = PanelGeometry::controlAt(size, point);
    if (control >= 0)
        return control;
    // A name under a control stands for the control.
    for (int n = 0; n < ControlTable::ControlCount; ++n)
        if (PanelGeometry::labelRect(size, n).contains(point))
            return n;
    return -1;
}

QString PanelDragDrop::arrowAt(QPointF point) const
{
    for (const Arrow &arrow : Arrows)
        if (PanelGeometry::pageItemRect(QSizeF(m_panel.size()), arrow.item).contains(point))
            return QLatin1String(arrow.action);
    return {};
}

bool PanelDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_panel) {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter)
            m_payload = m_drops.read(static_cast<QDropEvent *>(event)->mimeData());
        if (type == QEvent::DragEnter || type == QEvent::DragMove)
            return dragOver(static_cast<QDropEvent *>(event));
        if (type == QEvent::Drop)
            return dropped(static_cast<QDropEvent *>(event));
        if (type == QEvent::DragLeave) {
            endHover();
            return true;
        }
        return false;
    }
    auto *control = qobject_cast<PanelControlButton *>(watched);
    if (control &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove))
        return controlMouseEvent(control, static_cast<QMouseEvent *>(event));
    if (control && isDragEvent(event->type()))
        return false; // Qt passes it on to the panel
    return QObject::eventFilter(watched, event);
}

bool PanelDragDrop::dragOver(QDropEvent *event)
{
    if (m_payload.kind == PanelDrops::Payload::Kind::Nothing) {
        // Not something for this panel: refused for the whole drag.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }
    // An entering drag is always taken in: what lies under it is decided
    // move by move, and the move Qt sends right after it says so.
    const bool entering = event->type() == QEvent::DragEnter;
    const QPointF point = event->position();
    const QString arrow = arrowAt(point);
    if (!arrow.isEmpty()) {
        highlight({});
        // Onto an arrow: the page turns once, then the drag goes on over it.
        if (arrow != m_arrow) {
            m_arrow = arrow;
            m_session.edits().trigger(arrow);
        }
        event->acceptProposedAction();
        return true;
    }
    m_arrow.clear();
    const QVector<int> controls = m_drops.receivingControls(m_payload, controlAt(point));
    highlight(controls);
    if (controls.isEmpty() && !entering) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore(); // Qt shows the not-allowed cursor
        return true;
    }
    event->acceptProposedAction();
    return true;
}

bool PanelDragDrop::dropped(QDropEvent *event)
{
    const PanelDrops::Payload payload = m_drops.read(event->mimeData());
    const QPointF point = event->position();
    endHover();
    if (payload.kind == PanelDrops::Payload::Kind::Nothing) {
        event->ignore();
        return true;
    }
    if (!arrowAt(point).isEmpty()) {
        // The drag turned the page as it reached the arrow; letting go there
        // leaves that page on show and changes nothing else.
        event->acceptProposedAction();
        return true;
    }
    const int control = controlAt(point);
    if (m_drops.receivingControls(payload, control).isEmpty()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }
    m_drops.drop(payload, control);
    event->acceptProposedAction();
    return true;
}

void PanelDragDrop::endHover()
{
    highlight({});
    m_arrow.clear();
}

void PanelDragDrop::highlight(const QVector<int> &controls)
{
    for (PanelControlButton *control : m_controls)
        if (control)
            control->setDropTarget(controls.contains(control->controlNumber()));
}

bool PanelDragDrop::controlMouseEvent(PanelControlButton *control, QMouseEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (event->button() == Qt::LeftButton) {
            m_pressedControl = control->controlNumber();
            m_pressPoint = event->position().toPoint();
        }
        return false; // the button still takes the press
    }
    if (!(event->buttons() & Qt::LeftButton) || m_pressedControl != control->controlNumber() ||
        (event->position().toPoint() - m_pressPoint).manhattanLength() <
            QApplication::startDragDistance())
        return false;
    m_pressedControl = -1;
    dragControl(control);
    return true;
}

void PanelDragDrop::dragControl(PanelControlButton *control)
{
    std::unique_ptr<QMimeData> mime = m_drops.controlMime(control->controlNumber());
    if (!mime)
        return;
    // The press becomes a drag, not a click.
    control->setDown(false);
    auto *drag = new QDrag(control); // Qt deletes it once the drag is over
    drag->setMimeData(mime.release());
    drag->setPixmap(control->grab());
    drag->setHotSpot(m_pressPoint);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}
