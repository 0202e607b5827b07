#include "editor/EditorSession.h"
#include "editor/PanelDrops.h"
#include "support/PromptRecorder.h"
#include "support/SessionFixture.h"
#include "support/TestFiles.h"
#include "ui/ControlTable.h"
#include "ui/PanelControlButton.h"
#include "ui/PanelGeometry.h"
#include "ui/ViewController.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Where a drag is let go: a control or its label, named as the user knows it.
struct Spot
{
    QString control;    // "Fader 3"
    bool label = false; // over the name under it rather than the control itself
};

// A temporary home with "Synth One" (an instrument of two pages, "1 Master
// Volume" then "2 Param 2" ... "40 Param 40") and "Acme Delay" (an effect of
// one page), shown in a real window.
struct Window
{
    QTemporaryDir home;
    PromptRecorder alerts;
    RecordingOpener opener;
    std::unique_ptr<ViewController> view;

    Window()
    {
        TestFiles::writeTwoPlugins(home.path());
        view = std::make_unique<ViewController>(home.path(), &alerts, &opener);
        view->resize(1280, 900);
        view->show();
    }
    EditorSession &session() const { return view->session(); }
    const Mapping &mapping() const { return session().document().mapping(); }
    QUndoStack &stack() const { return session().document().undoStack(); }
    QTableView *table() const
    {
        return view->findChild<QTableView *>(QStringLiteral("tablePlistOfSelectedPlugin"));
    }
    QWidget *panel() const { return view->findChild<QWidget *>(QStringLiteral("frontPanel")); }
    PanelControlButton *control(int n) const
    {
        return view->findChild<PanelControlButton *>(ControlTable::controls().at(n).handler);
    }
    QWidget *widgetAt(const Spot &spot) const
    {
        const PanelControl &control = ControlTable::controls().at(controlNamed(spot.control));
        return view->findChild<QWidget *>(spot.label ? control.label : control.handler);
    }
    bool pick(const QString &plugin)
    {
        for (int row = 0; row < session().catalogue().rowCount(); ++row)
            if (session().catalogue().entryAt(row)->plugin == plugin)
                session().selectPlugin(row);
        return session().loadedPlugin() && session().loadedPlugin()->plugin == plugin;
    }
    // Selects these rows of the parameter table, in this order.
    void selectRows(const QList<int> &rows) const
    {
        QItemSelectionModel &selection = session().parameterSelection();
        selection.clearSelection();
        for (int row : rows)
            selection.select(table()->model()->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // What the table hands to a drag of its selected rows (QAbstractItemView::startDrag).
    std::unique_ptr<QMimeData> rowDrag() const
    {
        return std::unique_ptr<QMimeData>(
            table()->model()->mimeData(table()->selectionModel()->selectedIndexes()));
    }
    // What dragging a control of the panel carries.
    std::unique_ptr<QMimeData> controlDrag(const QString &control) const
    {
        PanelDrops drops(session().document(), session().pageView(), session().parameters());
        return drops.controlMime(controlNamed(control));
    }
    QStringList highlighted() const
    {
        QStringList names;
        for (int n = 0; n < ControlTable::ControlCount; ++n)
            if (control(n)->isDropTarget())
                names << ControllerLayout::controlName(n);
        return names;
    }
};

// A drag entering `widget` and moving to its centre, as Qt delivers one: the
// move that follows the enter decides the cursor. Returns that move's answer.
bool dragOver(QWidget *widget, const QMimeData *mime, QPoint at = {})
{
    const QPoint point = at.isNull() ? widget->rect().center() : at;
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    return move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
}

bool dropOn(QWidget *widget, const QMimeData *mime, QPoint at = {})
{
    const QPoint point = at.isNull() ? widget->rect().center() : at;
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
}

QStringList namesOn(const Mapping &mapping, const QList<int> &slotIndexes)
{
    QStringList names;
    for (int slot : slotIndexes)
        names << mapping.slotList.at(slot).parameter;
    return names;
}

// Keeps a copy of what a drag started from `source` carried. Qt hands the
// drag over for deletion once it is done; until then it still holds its data.
class DragWatcher : public QObject
{
public:
    explicit DragWatcher(QObject *source) { source->installEventFilter(this); }
    std::unique_ptr<QMimeData> carried;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        auto *drag = qobject_cast<QDrag *>(watched);
        if (event->type() == QEvent::DeferredDelete && drag && drag->mimeData()) {
            carried = std::make_unique<QMimeData>();
            for (const QString &format : drag->mimeData()->formats())
                carried->setData(format, drag->mimeData()->data(format));
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(Spot)

class TestDragDrop : public QObject
{
    Q_OBJECT
private slots:
    void dropOnAControl_data();
    void dropOnAControl();
    void dragOntoAPageArrowTurnsThePage();
    void dragLeavingThePanelClearsTheHighlight();
    void tableDragCarriesTheRowsInTheTablesOrder();
    void controlDragCarriesItsSlot();
    void mouseDragFromAControlExchangesTwoControls();
};

void TestDragDrop::dropOnAControl_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<int>("page");        // on show before the drag
    QTest::addColumn<QList<int>>("rows"); // dragged table rows, in the order selected...
    QTest::addColumn<QString>("dragged"); // ...or the control dragged instead
    QTest::addColumn<Spot>("target");
    QTest::addColumn<QStringList>("lit");    // controls highlighted under the drag
    QTest::addColumn<QList<int>>("changed"); // slots the drop changes...
    QTest::addColumn<QStringList>("names");  // ...and what they hold after it
    QTest::addColumn<QString>("undo");       // the Edit menu's name for it, "" for no edit

    const QString synth = QStringLiteral("Synth One");
    const QString delay = QStringLiteral("Acme Delay");
    const QString none;
    // Rows of "Synth One": 0 the blank entry, 1 "Master Volume", n "Param n".
    QTest::newRow("row onto a fader, instrument")
        << synth << 1 << QList<int>{5} << none << Spot{"Fader 3"} << QStringList{"Fader 3"}
        << QList<int>{14} << QStringList{"Param 5"} << "Assign Param 5 to Fader 3";
    QTest::newRow("row onto the label under a fader")
        << synth << 1 << QList<int>{6} << none << Spot{"Fader 3", true} << QStringList{"Fader 3"}
        << QList<int>{14} << QStringList{"Param 6"} << "Assign Param 6 to Fader 3";
    QTest::newRow("row onto an encoder of page 2")
        << synth << 2 << QList<int>{3} << none << Spot{"Encoder 1"} << QStringList{"Encoder 1"}
        << QList<int>{37} << QStringList{"Param 3"} << "Assign Param 3 to Encoder 1 on Page 2";
    QTest::newRow("row onto a home-page fader while page 2 is on show")
        << synth << 2 << QList<int>{4} << none << Spot{"Fader 9"} << QStringList{"Fader 9"}
        << QList<int>{20} << QStringList{"Param 4"} << "Assign Param 4 to Fader 9";
    QTest::newRow("row onto an encoder, insert/effect")
        << delay << 1 << QList<int>{2} << none << Spot{"Encoder 3"} << QStringList{"Encoder 3"}
        << QList<int>{2} << QStringList{"Feedback"} << "Assign Feedback to Encoder 3";
    QTest::newRow("the blank row clears a control")
        << synth << 1 << QList<int>{0} << none << Spot{"Encoder 1"} << QStringList{"Encoder 1"}
        << QList<int>{0} << QStringList{"-"} << "Clear Encoder 1";
    QTest::newRow("three rows fill three faders")
        << synth << 1 << QList<int>{3, 4, 5} << none << Spot{"Fader 2"}
        << QStringList{"Fader 2", "Fader 3", "Fader 4"} << QList<int>{13, 14, 15}
        << QStringList{"Param 3", "Param 4", "Param 5"} << "Assign 3 Parameters from Fader 2";
    QTest::newRow("rows go in the table's order, however selected")
        << synth << 2 << QList<int>{9, 7, 8} << none << Spot{"Button 1"}
        << QStringList{"Button 1", "Button 2", "Button 3"} << QList<int>{45, 46, 47}
        << QStringList{"Param 7", "Param 8", "Param 9"}
        << "Assign 3 Parameters from Button 1 on Page 2";
    QTest::newRow("rows beyond the last control are left out")
        << synth << 1 << QList<int>{2, 3, 4} << none << Spot{"LED button 7"}
        << QStringList{"LED button 7", "LED button 8"} << QList<int>{35, 36}
        << QStringList{"Param 2", "Param 3"} << "Assign 2 Parameters from LED button 7";
    QTest::newRow("rows stop at the last encoder, insert/effect")
        << delay << 1 << QList<int>{1, 2, 3} << none << Spot{"Encoder 7"}
        << QStringList{"Encoder 7", "Encoder 8"} << QList<int>{6, 7}
        << QStringList{"Time", "Feedback"} << "Assign 2 Parameters from Encoder 7";
    QTest::newRow("control onto control exchanges them")
        << synth << 1 << QList<int>{} << "Fader 1" << Spot{"Fader 2"} << QStringList{"Fader 2"}
        << QList<int>{12, 13} << QStringList{"Param 14", "Param 13"}
        << "Exchange Fader 1 and Fader 2";
    QTest::newRow("a paged control onto a home-page one")
        << synth << 2 << QList<int>{} << "Encoder 2" << Spot{"Fader 9", true}
        << QStringList{"Fader 9"} << QList<int>{38, 20} << QStringList{"Param 21", "Param 39"}
        << "Exchange Encoder 2 on Page 2 and Fader 9";
    QTest::newRow("refused: a fader, insert/effect")
        << delay << 1 << QList<int>{2} << none << Spot{"Fader 1"} << QStringList() << QList<int>{}
        << QStringList() << "";
    QTest::newRow("refused: several rows onto a button, insert/effect")
        << delay << 1 << QList<int>{1, 2} << none << Spot{"Button 1", true} << QStringList()
        << QList<int>{} << QStringList() << "";
    QTest::newRow("refused: a control onto itself")
        << synth << 1 << QList<int>{} << "Encoder 2" << Spot{"Encoder 2"} << QStringList()
        << QList<int>{} << QStringList() << "";
    QTest::newRow("no edit: a parameter onto the control that holds it")
        << synth << 1 << QList<int>{1} << none << Spot{"Encoder 1"} << QStringList{"Encoder 1"}
        << QList<int>{} << QStringList() << "";
}

void TestDragDrop::dropOnAControl()
{
    QFETCH(QString, plugin);
    QFETCH(int, page);
    QFETCH(QList<int>, rows);
    QFETCH(QString, dragged);
    QFETCH(Spot, target);
    QFETCH(QStringList, lit);
    QFETCH(QList<int>, changed);
    QFETCH(QStringList, names);
    QFETCH(QString, undo);

    Window window;
    QVERIFY(window.pick(plugin));
    window.session().showPage(page);
    window.selectRows(rows.isEmpty() ? QList<int>{1} : rows);
    const std::unique_ptr<QMimeData> mime =
        dragged.isEmpty() ? window.rowDrag() : window.controlDrag(dragged);
    QVERIFY(mime);
    const Mapping before = window.mapping();
    const std::optional<int> selected = window.session().selectedParameterRow();
    QWidget *spot = window.widgetAt(target);
    QVERIFY(spot);

    // Under the drag: the controls that would receive it are lit; a refused
    // control lights nothing and the drag shows the not-allowed cursor.
    QCOMPARE(dragOver(spot, mime.get()), !lit.isEmpty());
    QCOMPARE(window.highlighted(), lit);
    QCOMPARE(window.mapping(), before);

    QCOMPARE(dropOn(spot, mime.get()), !lit.isEmpty());
    QVERIFY(window.highlighted().isEmpty());
    const Mapping after = window.mapping();
    Mapping expected = before;
    for (int i = 0; i < changed.size(); ++i)
        expected.slotList[changed[i]].parameter = names[i];
    QCOMPARE(namesOn(after, changed), names);
    for (int i = 0; i < after.slotList.size(); ++i)
        QCOMPARE(after.slotList[i].parameter, expected.slotList[i].parameter);
    QCOMPARE(window.session().currentPage(), page);
    QVERIFY(window.alerts.alerts.isEmpty());
    // A drop names what it put where; it leaves the table's selection alone.
    QCOMPARE(window.session().selectedParameterRow(), selected);
    if (undo.isEmpty()) {
        QCOMPARE(window.stack().count(), 0);
        return;
    }
    // One drop, one step in the Edit menu, however many controls it filled.
    QCOMPARE(window.stack().count(), 1);
    QCOMPARE(window.view->actions().undo->text(), QStringLiteral("&Undo ") + undo);

    window.session().showPage(1);
    window.view->actions().undo->trigger();
    QCOMPARE(window.mapping(), before);
    QCOMPARE(window.session().currentPage(), page);
    window.view->actions().redo->trigger();
    QCOMPARE(window.mapping(), after);
    QCOMPARE(window.view->actions().undo->text(), QStringLiteral("&Undo ") + undo);
}

void TestDragDrop::dragOntoAPageArrowTurnsThePage()
{
    Window window;
    QVERIFY(window.pick("Synth One"));
    window.session().edits().addPage(); // three pages, the third on show
    window.session().showPage(1);
    const Mapping before = window.mapping();
    const std::unique_ptr<QMimeData> mime = window.controlDrag("Encoder 1"); // slot 0
    QWidget *next = window.view->findChild<QWidget *>("nextPageButtonPressed");
    QWidget *previous = window.view->findChild<QWidget *>("prevPageButtonPressed");

    // Onto the arrow: the page turns once, however long the drag stays there.
    QVERIFY(dragOver(next, mime.get()));
    QCOMPARE(window.session().currentPage(), 2);
    QDragMoveEvent still(next->rect().center() + QPoint(1, 0), Qt::MoveAction, mime.get(),
                         Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(next, &still);
    QCOMPARE(window.session().currentPage(), 2);
    QVERIFY(window.highlighted().isEmpty());

    // On to a control of the new page, and dropped: the two slots exchange.
    QWidget *encoder = window.widgetAt({"Encoder 1"});
    QVERIFY(dragOver(encoder, mime.get()));
    QCOMPARE(window.highlighted(), QStringList{"Encoder 1"});
    QVERIFY(dropOn(encoder, mime.get()));
    QCOMPARE(namesOn(window.mapping(), {0, 37}), (QStringList{"Param 38", "Master Volume"}));
    QCOMPARE(window.stack().undoText(), "Exchange Encoder 1 and Encoder 1 on Page 2");
    QCOMPARE(window.stack().count(), 2);

    // Let go over an arrow: the page it turned to stays, nothing else changes.
    const Mapping exchanged = window.mapping();
    QVERIFY(dragOver(previous, mime.get()));
    QCOMPARE(window.session().currentPage(), 1);
    QVERIFY(dropOn(previous, mime.get()));
    QCOMPARE(window.session().currentPage(), 1);
    QCOMPARE(window.mapping(), exchanged);
    QCOMPARE(window.stack().count(), 2);

    window.stack().undo();
    QCOMPARE(window.mapping(), before);
    QCOMPARE(window.session().currentPage(), 2);
}

void TestDragDrop::dragLeavingThePanelClearsTheHighlight()
{
    Window window;
    QVERIFY(window.pick("Synth One"));
    window.selectRows({2, 3});
    const std::unique_ptr<QMimeData> mime = window.rowDrag();
    QVERIFY(dragOver(window.widgetAt({"Pan knob 8"}), mime.get()));
    QCOMPARE(window.highlighted(), (QStringList{"Pan knob 8", "LED button 1"}));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window.panel(), &leave);
    QVERIFY(window.highlighted().isEmpty());

    // Between controls nothing is lit and nothing can be dropped.
    const QSizeF size(window.panel()->size());
    const QPoint gap =
        PanelGeometry::sectionRect(size, PanelGeometry::Section::Brand).center().toPoint();
    QVERIFY(!dragOver(window.panel(), mime.get(), gap));
    QVERIFY(window.highlighted().isEmpty());
    QVERIFY(!dropOn(window.panel(), mime.get(), gap));
    QCOMPARE(window.stack().count(), 0);

    // Neither are text from elsewhere nor another plug-in's parameters.
    QMimeData text;
    text.setText("Param 2");
    QVERIFY(!dragOver(window.widgetAt({"Encoder 1"}), &text));
    const auto foreign =
        PanelDrops::parametersMime({ParameterEntry{"7", "Cutoff of another synth", 0, 0}});
    QVERIFY(!dragOver(window.widgetAt({"Encoder 1"}), foreign.get()));
    QVERIFY(!dropOn(window.widgetAt({"Encoder 1"}), foreign.get()));
    QVERIFY(window.highlighted().isEmpty());
    QCOMPARE(window.stack().count(), 0);
}

void TestDragDrop::tableDragCarriesTheRowsInTheTablesOrder()
{
    Window window;
    QVERIFY(window.pick("Synth One"));
    QTableView *table = window.table();
    QVERIFY(table->dragEnabled());
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(table->model()->flags(table->model()->index(3, 1)) & Qt::ItemIsDragEnabled);

    // Sorted by name, descending, the table shows "Param 9" above "Param 8":
    // the drag carries them as shown, whatever order they were picked in.
    table->sortByColumn(1, Qt::DescendingOrder);
    const auto rowOf = [table](const QString &name) {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 1).data().toString() == name)
                return row;
        return -1;
    };
    window.selectRows({rowOf("Param 8"), rowOf("Param 10"), rowOf("Param 9")});
    const std::unique_ptr<QMimeData> mime = window.rowDrag();
    QVERIFY(mime && mime->hasFormat(PanelDrops::parametersType()));
    QCOMPARE(mime->text(), "Param 9\nParam 8\nParam 10");
    PanelDrops drops(window.session().document(), window.session().pageView(),
                     window.session().parameters());
    const PanelDrops::Payload payload = drops.read(mime.get());
    QCOMPARE(payload.kind, PanelDrops::Payload::Kind::Parameters);
    QStringList numbers;
    for (const ParameterEntry &entry : payload.parameters)
        numbers << entry.paramNum;
    QCOMPARE(numbers, (QStringList{"9", "8", "10"}));
}

void TestDragDrop::controlDragCarriesItsSlot()
{
    Window window;
    QVERIFY(window.pick("Synth One"));
    window.session().showPage(2);
    PanelDrops drops(window.session().document(), window.session().pageView(),
                     window.session().parameters());
    const auto mime = drops.controlMime(controlNamed("Encoder 2"));
    QVERIFY(mime);
    QCOMPARE(mime->text(), "Param 39");
    const PanelDrops::Payload payload = drops.read(mime.get());
    QCOMPARE(payload.kind, PanelDrops::Payload::Kind::Control);
    QCOMPARE(payload.slot, 38);
    QCOMPARE(payload.control, 1);
    QCOMPARE(payload.page, 2);

    // A control the mode puts nothing on cannot be dragged, nor can anything
    // of a plug-in whose mapping cannot change.
    QVERIFY(window.pick("Acme Delay"));
    QVERIFY(!drops.controlMime(controlNamed("Fader 1")));
    QVERIFY(drops.controlMime(controlNamed("Encoder 8")));
    // A control of one plug-in means nothing to another.
    QCOMPARE(drops.read(mime.get()).kind, PanelDrops::Payload::Kind::Nothing);
}

void TestDragDrop::mouseDragFromAControlExchangesTwoControls()
{
    Window window;
    QVERIFY(window.pick("Synth One"));
    QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
    PanelControlButton *from = window.control(controlNamed("Fader 1"));
    QSignalSpy clicks(from, &QAbstractButton::clicked);
    DragWatcher watcher(from);

    // The mouse as the window system reports it: pressed on fader 1, moved
    // further than a click would, let go.
    QWindow *screenWindow = window.view->windowHandle();
    const QPoint start = from->mapTo(window.view.get(), from->rect().center());
    const QPoint away = start + QPoint(0, 2 * QApplication::startDragDistance());
    QTest::mousePress(screenWindow, Qt::LeftButton, {}, start);
    QTest::mouseMove(screenWindow, away);
    QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, away);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(clicks.isEmpty()); // a drag is not a click

    // The offscreen platform runs no drag of its own: what Qt's drag carried
    // is let go over fader 2 here.
    QVERIFY(watcher.carried);
    QWidget *to = window.widgetAt({"Fader 2"});
    QVERIFY(dragOver(to, watcher.carried.get()));
    QVERIFY(dropOn(to, watcher.carried.get()));
    QCOMPARE(namesOn(window.mapping(), {12, 13}), (QStringList{"Param 14", "Param 13"}));
    QCOMPARE(window.stack().undoText(), "Exchange Fader 1 and Fader 2");

    // A press that does not travel is a click, as ever.
    window.session().selectParameterRow(3);
    QTest::mouseClick(from, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(window.mapping().slotList.at(12).parameter, "Param 3");
}

QTEST_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
