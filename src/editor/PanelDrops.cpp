/*
 * Encodes and decodes drag payloads for the controller panel and turns accepted drops into undo
 * commands. There are two MIME formats: rows dragged from this plug-in's parameter table, and a
 * single control dragged within the panel. read checks a payload against the loaded document.
 * receivingControls says which controls a drop would fill. drop pushes an assign or exchange
 * command onto the document's stack. Controls map to slots on PageView's current page, and a page
 * below 1 counts as page 1.
 */
#include "editor/PanelDrops.h"

#include "editor/EditCommands.h"
#include "editor/MappingDocument.h"
#include "editor/PageView.h"
#include "editor/ParameterListModel.h"
#include "model/ControllerLayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSet>
#include <QStringList>

using namespace ControllerLayout;

namespace {

// Writer and reader set the same stream version, so both ends encode strings and integers alike.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

// A parameter as the table lists it, for telling this plug-in's rows from another's.
QString rowKey(const ParameterEntry &entry)
{
    // The separator keeps pairs apart that would otherwise run together: "1" with "23" and "12"
    // with "3" give different keys.
    return entry.paramNum + QChar(0x1f) + entry.parameter;
}

bool sameParameter(const ParameterEntry &a, const ParameterEntry &b)
{
    return a.paramNum == b.paramNum && a.parameter == b.parameter;
}

} // namespace

QString PanelDrops::parametersType()
{
    return QStringLiteral("application/x-corvessa-parameters");
}

QString PanelDrops::controlType()
{
    return QStringLiteral("application/x-corvessa-control");
}

std::unique_ptr<QMimeData> PanelDrops::parametersMime(const QVector<ParameterEntry> &rows)
{
    // Layout: a 32-bit row count, then number and name for each row, in the order read expects
    // them.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << qint32(rows.size());
    QStringList names;
    for (const ParameterEntry &row : rows) {
        out << row.paramNum << row.parameter;
        names << row.parameter;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setData(parametersType(), bytes);
    // Other programs take the names as text.
    mime->setText(names.join(QLatin1Char('\n')));
    return mime;
}

std::unique_ptr<QMimeData> PanelDrops::controlMime(int control) const
{
    // Nothing can be dragged from a mapping that is not editable or that is empty.
    if (!m_document.isEditable() || m_document.mapping().isEmpty())
        return nullptr;
    const int page = std::max(m_pages.currentPage(), 1);
    const int slot = slotOfControl(m_document.mode(), page, control);
    if (slot < 0 || slot >= m_document.slotList().size())
        return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    // The file path travels with the slot, so a drop into another loaded mapping can be refused.
    out << m_document.filePath() << qint32(slot) << qint32(control) << qint32(page);
    auto mime = std::make_unique<QMimeData>();
    mime->setData(controlType(), bytes);
    mime->setText(m_document.slotList().at(slot).parameter);
    return mime;
}

PanelDrops::Payload PanelDrops::read(const QMimeData *mime) const
{
    Payload payload;
    // An empty Payload has kind Nothing, which receivingControls and drop refuse.
    if (!mime || !m_document.isLoaded())
        return payload;
    if (mime->hasFormat(parametersType())) {
        QDataStream in(mime->data(parametersType()));
        in.setVersion(StreamVersion);
        qint32 count = 0;
        in >> count;
        // Each dragged row must match a row of the current parameter list in both fields; one
        // stranger rejects the whole drag.
        QSet<QString> offered;
        for (const ParameterEntry &entry : m_parameters.entries())
            offered.insert(rowKey(entry));
        QVector<ParameterEntry> rows;
        // The loop also stops on a stream error. A count of zero or below reads no rows and is
        // refused as empty.
        for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            ParameterEntry row;
            in >> row.paramNum >> row.parameter;
            // Only this plug-in's own parameters go onto its controls.
            if (in.status() != QDataStream::Ok || !offered.contains(rowKey(row)))
                return payload;
            rows.append(row);
        }
        if (in.status() != QDataStream::Ok || rows.isEmpty())
            return payload;
        payload.kind = Payload::Kind::Parameters;
        payload.parameters = rows;
        return payload;
    }
    if (mime->hasFormat(controlType())) {
        QDataStream in(mime->data(controlType()));
        in.setVersion(StreamVersion);
        // The page is not range-checked; only controlOnPage uses it, for the undo text.
        qint32 slot = -1, control = -1, page = 0;
        in >> payload.file >> slot >> control >> page;
        // Slots of another mapping mean nothing here.
        if (in.status() != QDataStream::Ok || payload.file != m_document.filePath() || slot < 0 ||
            slot >= m_document.slotList().size() || control < 0 || control >= ControlCount)
            return Payload();
        payload.kind = Payload::Kind::Control;
        payload.slot = slot;
        payload.control = control;
        payload.page = page;
    }
    return payload;
}

QVector<int> PanelDrops::receivingControls(const Payload &payload, int control) const
{
    const PluginMode mode = m_document.mode();
    // Any drop onto an unavailable control, or while the mapping cannot be edited, is refused
    // whole.
    if (payload.kind == Payload::Kind::Nothing || !m_document.isEditable() ||
        m_document.mapping().isEmpty() || !isAvailable(mode, control))
        return {};
    const int page = std::max(m_pages.currentPage(), 1);
    const int slotTotal = static_cast<int>(m_document.slotList().size());
    if (payload.kind == Payload::Kind::Control) {
        const int slot = slotOfControl(mode, page, control);
        // The control the drag began on: nothing to exchange with.
        if (slot < 0 || slot >= slotTotal || slot == payload.slot)
            return {};
        return {control};
    }
    // Several rows fill the controls from the one under the drop onwards, as
    // a run of clicks would, as far as the mode has controls.
    QVector<int> controls;
    // Three rows dropped on control 5 fill 5, 6 and 7 if each is available and has a slot. The run
    // stops at the first control that is unavailable or has no slot, so it can be shorter than the
    // rows.
    for (int c = control; isAvailable(mode, c) && controls.size() < payload.parameters.size();
         ++c) {
        const int slot = slotOfControl(mode, page, c);
        if (slot < 0 || slot >= slotTotal)
            break;
        controls.append(c);
    }
    return controls;
}

bool PanelDrops::drop(const Payload &payload, int control)
{
    // Checked again here, so a drop does not rely on an earlier drag-over check having passed.
    if (receivingControls(payload, control).isEmpty())
        return false;
    return payload.kind == Payload::Kind::Parameters ? dropParameters(payload, control)
                                                     : dropControl(payload, control);
}

QString PanelDrops::controlOnPage(int control, int page) const
{
    QString name = controlName(control);
    // Only controls that follow the page get the suffix, and never on page 1.
    if (followsPage(m_document.mode(), control) && page >= 2)
        name += QStringLiteral(" on Page %1").arg(page);
    return name;
}

bool PanelDrops::dropParameters(const Payload &payload, int control)
{
    const QVector<ParameterEntry> &rows = payload.parameters;
    const QVector<int> controls = receivingControls(payload, control);
    const int page = std::max(m_pages.currentPage(), 1);
    AssignRunCommand::SlotEntries entries;
    bool changes = false;
    for (int i = 0; i < controls.size(); ++i) {
        const int slot = slotOfControl(m_document.mode(), page, controls[i]);
        // Rows beyond the receiving controls are left out, because the loop follows the controls.
        changes = changes || !sameParameter(m_document.slotList().at(slot), rows[i]);
        entries.append({slot, rows[i]});
    }
    // Putting parameters where they already are is no edit.
    if (!changes)
        return false;
    const QString first = controlOnPage(control, page);
    // A single row pushes the same command as a click, so its undo text matches a click's.
    if (entries.size() == 1) {
        // One row is exactly a click on the control.
        m_document.undoStack().push(new AssignParameterCommand(
            m_document, m_pages, entries.first().first, entries.first().second, first));
    } else {
        m_document.undoStack().push(new AssignRunCommand(
            m_document, m_pages, entries,
            QStringLiteral("Assign %1 Parameters from %2").arg(entries.size()).arg(first)));
    }
    return true;
}

bool PanelDrops::dropControl(const Payload &payload, int control)
{
    const int page = std::max(m_pages.currentPage(), 1);
    const int slot = slotOfControl(m_document.mode(), page, control);
    // Exchanging two slots that hold the same parameter changes nothing, so no command is pushed.
    if (sameParameter(m_document.slotList().at(slot), m_document.slotList().at(payload.slot)))
        return false;
    const QString text =
        QStringLiteral("Exchange %1 and %2")
            .arg(controlOnPage(payload.control, payload.page), controlOnPage(control, page));
    // The command is given both slots; payload.slot was checked against slotList in read.
    m_document.undoStack().push(
        new ExchangeSlotsCommand(m_document, m_pages, payload.slot, slot, text));
    return true;
}
