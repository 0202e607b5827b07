/*
 * Widget-level tests of the view controller and the main window. The Window fixture writes two
 * plug-ins into a temporary home folder and builds a shown ViewController over it. It uses a
 * PromptRecorder that records alerts and questions and answers them from preset fields, and a
 * RecordingOpener that records the paths it is asked to open. Tests find widgets and actions by
 * object name, drive them with simulated mouse and key events, and check labels, tooltips, enabled
 * states, the session's document and the files on disk. The last tests build MessageBoxPrompts
 * over real QMessageBox dialogs and inspect each box from a zero-delay timer that fires once its
 * modal loop is running.
 */
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"
#include "support/CloudFixture.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"
#include "ui/ElidedLabel.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/ViewController.h"
#include "ui/WindowActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {
// How Qt shows a tooltip: as rich text when it looks like markup.
QString shown(const QString &tip)
{
    // Qt::mightBeRichText decides whether a tooltip is rendered as HTML. When it returns true, the
    // visible text is the document's plain text. For example, "<i>Gain</i>" shows as "Gain", so
    // only an escaped tooltip renders back to the name as written.
    QTextDocument rendered;
    rendered.setHtml(tip);
    return Qt::mightBeRichText(tip) ? rendered.toPlainText() : tip;
}

// The window's actions that depend on the loaded mapping, by object name.
const char *const DocumentActions[] = {
    "fileSaveMapping", "fileRecallPrevious", "fileRecallOriginal", "fileCreateChart",
    "editUndo",        "editRedo",           "pagePrevious",       "pageNext",
    "pageFirst",       "pageLast",           "pageAdd",            "pageDelete",
    "pageClearAll",    "pageMoveFirst",      "pageMovePrevious",   "pageMoveNext",
    "pageMoveLast",    "pageMoveTo"};
// Those that can run whatever is loaded.
const char *const AlwaysActions[] = {"fileScanForPlugins", "fileQuit", "helpInstructions",
                                     "helpAbout"};

// A temporary home with two plug-ins, shown in a real window.
struct Window
{
    // Members are destroyed in reverse order, so view goes first, while alerts and opener, which
    // it holds pointers to, still exist. The temporary folder is removed last.
    QTemporaryDir home;
    PromptRecorder alerts;
    RecordingOpener opener;
    std::unique_ptr<ViewController> view;

    // The plug-in files are written before the controller is built, so its plug-in list finds
    // them.
    Window()
    {
        TestFiles::writeTwoPlugins(home.path());
        view = std::make_unique<ViewController>(home.path(), &alerts, &opener);
        view->show();
    }
    EditorSession &session() const { return view->session(); }
    const QVector<ParameterEntry> &slotList() const { return session().document().slotList(); }
    template <typename T = QWidget>
    T *child(const QString &name) const
    {
        // findChild searches all descendants by object name and returns null when none matches, so
        // callers check the result before using it.
        return view->findChild<T *>(name);
    }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    QString text(const QString &label) const { return child<QLabel>(label)->text(); }
    // The tooltip holds the full name even where the label's painted text is cut short, as
    // panelLabelHoldsTheFullName checks.
    QString fullText(const QString &label) const { return child<QLabel>(label)->toolTip(); }
    // Picks the plug-in row with that name in the table, as a click would.
    void pick(const QString &plugin)
    {
        // Finds the row whose first column equals the name and clicks the centre of that cell on
        // the viewport, since visualRect gives viewport coordinates.
        auto *table = child<QTableView>("pluginTableView");
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, 0).data().toString() == plugin) {
                const QRect cell = table->visualRect(table->model()->index(row, 0));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        }
        // QFAIL returns from this void function, so the failure is recorded for the test that
        // called it.
        QFAIL("no such plug-in row");
    }
    void click(const QString &control) const
    {
        // QVERIFY2 returns early when no button has that name, so the null pointer is never
        // clicked.
        auto *button = child<QAbstractButton>(control);
        QVERIFY2(button, qPrintable(control));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};
} // namespace

class TestViewController : public QObject
{
    Q_OBJECT
private slots:
    // The windows read and write preferences: keep them out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void listsPluginsOfTheHomeFolder();
    void pickingAPluginShowsIt();
    void modeSwitchReadsTheFileAgain();
    void panelControlsAssign();
    void panelLabelHoldsTheFullName();
    void keyboardReachesTablesAndControls();
    void saveButtonWrites();
    void searchKeepsAMatchSelected();
    void pressBelowTheParameterRowsKeepsTheSelection();
    void unsavedEditsAreMarkedAndGuarded_data();
    void unsavedEditsAreMarkedAndGuarded();
    void unsavedEditsSurviveACancelledPick();
    void discardQuestionSaysWhatDropsTheEdits_data();
    void discardQuestionSaysWhatDropsTheEdits();
    void undoAndRedoFollowTheEdits();
    void actionsFollowTheDocument_data();
    void actionsFollowTheDocument();
    void movePageToAsksForThePage_data();
    void movePageToAsksForThePage();
    void mainWindowHasMenusAndAStatusBar();
    void namesShowAsWritten();
    void alertIsAModalWarningWithOneButton();
    void closeQuestionIsPlainTextWithThreeButtons_data();
    void closeQuestionIsPlainTextWithThreeButtons();
};

// Checks the state before any pick: both plug-ins are listed, the named outlets exist, the file
// buttons are disabled, and nothing loads or alerts when panel, mode or page buttons are clicked.
void TestViewController::listsPluginsOfTheHomeFolder()
{
    Window window;
    auto *table = window.child<QTableView>("pluginTableView");
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << table->model()->index(row, 0).data().toString();
    // The names are sorted because the test fixes which plug-ins are listed, not their order.
    names.sort();
    QCOMPARE(names, (QStringList{"Acme Delay", "Synth One"}));
    QCOMPARE(window.text("labVCScreen_Title"), "Please Select a plugin");
    QCOMPARE(window.text("labelHelperDisplay"), "Please Select a Plugin");
    for (const char *name : {"btnRunCheck", "pluginSearchField", "labPluginPlistLocation",
                             "mainTitle_Sub", "tablePlistOfSelectedPlugin", "vxPluginMode",
                             "vxExportToPlist", "vxRecallOriginalMapping",
                             "vxRecallPreviousMapping", "vxCreateChart", "vxHelpMe",
                             "lab_PageCurrentlyDisplayed", "labTotalPagesIndicator",
                             "pageLimitWarning", "fadersLockedWarning", "cwinCloudWindow",
                             "cwinUploadWindow", "cwinDownloadWindow", "vxRotaryBtn8",
                             "vx_ctrl_Btn4", "vx_ctrl_LED1"})
        QVERIFY2(window.view->findChild<QObject *>(QLatin1String(name)), name);
    // The tables show the session's arranged rows, named as the outlets and
    // found under the window like every other outlet.
    QCOMPARE(table->model(), window.child<QAbstractItemModel>("myArrayController"));
    QCOMPARE(window.child<QTableView>("tablePlistOfSelectedPlugin")->model(),
             window.child<QAbstractItemModel>("arrayControllerPlistSelected"));
    // Nothing is loaded until the user picks a row, and no mode is chosen;
    // there is nothing to save, recall or chart yet.
    for (const char *name : {"vxExportToPlist", "vxRecallOriginalMapping",
                             "vxRecallPreviousMapping", "vxCreateChart"})
        QVERIFY2(!window.child(QLatin1String(name))->isEnabled(), name);
    // A page count of 0 is how the document shows that nothing is loaded.
    QCOMPARE(window.session().document().pageCount(), 0);
    QVERIFY(!window.child<QRadioButton>("vxPluginMode_1")->isChecked());
    QVERIFY(!window.child<QRadioButton>("vxPluginMode_0")->isChecked());
    // Clicking the panel or switching mode with nothing loaded does nothing.
    window.click("vxRotBtn1_Pressed");
    window.click("vxPluginMode_0");
    window.click("nextPageButtonPressed");
    QCOMPARE(window.session().document().pageCount(), 0);
    QVERIFY(window.alerts.alerts.isEmpty());
}

void TestViewController::pickingAPluginShowsIt()
{
    Window window;
    // child() defaults to QWidget, so show() and isVisible() are available without a cast.
    auto *cloud = window.child("cwinCloudWindow");
    cloud->show();
    window.pick("Synth One");

    QVERIFY(!cloud->isVisible()); // picking a plug-in closes the cloud windows
    QCOMPARE(window.text("labVCScreen_Title"), "Synth One (Logic Built-In)");
    QCOMPARE(window.text("labPluginPlistLocation"),
             TestFiles::logicPluginFile(window.home.path(), "Synth One"));
    QCOMPARE(window.text("mainTitle_Sub"), "Logic Pro Instrument Mapper");
    QCOMPARE(window.text("labelHelperDisplay"), "Editing Synth One using Instrument Mode");
    QVERIFY(window.child<QRadioButton>("vxPluginMode_1")->isChecked());
    QVERIFY(window.child("fadersLockedWarning")->isHidden());
    // The panel tooltips show the names read from Synth One's file for each control.
    QCOMPARE(window.fullText("vxControl1"), "Master Volume");
    QCOMPARE(window.fullText("vx_lab_Fade3"), "Param 15");
    QCOMPARE(window.fullText("vx_lab_LED8"), "Param 37");
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Home Page");
    QCOMPARE(window.text("labTotalPagesIndicator"), "2 Pages");
    QVERIFY(window.child("pageLimitWarning")->isHidden());

    auto *parameters = window.child<QTableView>("tablePlistOfSelectedPlugin");
    QCOMPARE(parameters->model()->rowCount(), 41); // the blank entry and 40 parameters
    // After a pick, row 0 (the blank entry) is selected.
    QCOMPARE(parameters->selectionModel()->selectedRows().value(0).row(), 0);

    // Clicking the picked row again reloads it from disk, dropping edits.
    window.view->session().selectParameterRow(2);
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(window.fullText("vxControl1"), "Param 2");
    window.pick("Synth One");
    QCOMPARE(window.fullText("vxControl1"), "Master Volume");

    // Acme Delay opens in insert/effect mode with a single page, and fader labels show "-".
    window.pick("Acme Delay");
    QCOMPARE(window.text("mainTitle_Sub"), "Logic Pro Insert/Effect Mapper");
    QVERIFY(window.child<QRadioButton>("vxPluginMode_0")->isChecked());
    QVERIFY(!window.child("fadersLockedWarning")->isHidden());
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Page 1 of 1");
    QCOMPARE(window.fullText("vxControl3"), "Mix");
    QCOMPARE(window.text("vx_lab_Fade3"), "-");
}

void TestViewController::modeSwitchReadsTheFileAgain()
{
    Window window;
    window.pick("Synth One");
    EditorSession &session = window.view->session();
    // Instrument mode lays Synth One's two pages out over 49 slots.
    QCOMPARE(window.slotList().size(), 49);

    window.click("vxPluginMode_0");
    QCOMPARE(session.document().mode(), PluginMode::InsertEffect);
    QCOMPARE(window.slotList().size(), 40); // five 8-slot pages
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Page 1 of 5");
    QCOMPARE(window.text("labelHelperDisplay"), "Editing Synth One in Insert/Effect Mode");
    QVERIFY(!window.child("fadersLockedWarning")->isHidden());

    window.click("vxPluginMode_1");
    QCOMPARE(session.document().mode(), PluginMode::Instrument);
    QCOMPARE(window.slotList().size(), 49);
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Home Page");
    // The file itself was not changed by switching.
    const auto file = ParameterOrderFile::read(TestFiles::logicPluginFile(window.home.path(), "Synth One"));
    QVERIFY(!ParameterOrderFile::stringList(file.root, PlistKeys::VexlanCSMode));
}

void TestViewController::panelControlsAssign()
{
    Window window;
    window.pick("Synth One");
    EditorSession &session = window.view->session();

    // Fader 3 is slot 14. After the assignment the selection moves to row 6, which the encoder
    // click on the next page then uses.
    session.selectParameterRow(5); // "5 Param 5"
    window.click("vxPressed_Fade3");
    QCOMPARE(window.slotList()[14].parameter, "Param 5");
    QCOMPARE(window.fullText("vx_lab_Fade3"), "Param 5");
    // The selection moved on to the next parameter.
    QCOMPARE(session.selectedParameterRow(), 6);

    window.click("nextPageButtonPressed");
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 1");
    // On the second page, encoder 1 is slot 37, which now receives Param 6.
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(window.slotList()[37].parameter, "Param 6");
    QCOMPARE(window.fullText("vxControl1"), "Param 6");
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 1");

    // Adding a page and deleting the page on show raises no alert and takes the count from 2 to 3
    // and back.
    window.click("newPageButtonPressed");
    QCOMPARE(window.text("labTotalPagesIndicator"), "3 Pages");
    window.click("deletePageButtonPressed");
    QCOMPARE(window.text("labTotalPagesIndicator"), "2 Pages");
    QVERIFY(window.alerts.alerts.isEmpty());

    // Instrument-only controls are refused in insert/effect mode with one alert.
    window.pick("Acme Delay");
    window.click("vxPressed_Hom1");
    QCOMPARE(window.alerts.alerts.size(), 1);
    QCOMPARE(window.alerts.alerts[0].first, "Not allowable in Insert/Effects mode");

    window.click("vxHelpMe");
    QCOMPARE(window.alerts.alerts.last().first, "Brief instructions on use");
}

void TestViewController::panelLabelHoldsTheFullName()
{
    // Uses a home folder of its own with a single plug-in whose first parameter name is too long
    // for the label. The view gets no opener argument.
    QTemporaryDir home;
    const QString longName = "Filter Envelope Velocity Sensitivity Amount (Oscillator Two)";
    TestFiles::write(TestFiles::logicPluginFile(home.path(), "Long Names"),
                     TestFiles::orderPlist({"1 " + longName, "2 Cutoff"}));
    PromptRecorder alerts;
    ViewController view(home.path(), &alerts);
    view.show();
    // The window must be exposed so the label has a real width to elide against.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.session().selectPlugin(0);

    // The outlet holds the whole name although the label paints it cut short.
    auto *label = view.findChild<ElidedLabel *>("vxControl1");
    QVERIFY(label);
    QCOMPARE(label->text(), longName);
    // The painted text ends in an ellipsis, U+2026, while text(), the tooltip and the accessible
    // name all keep the full name.
    QVERIFY2(label->shownText().endsWith(QChar(0x2026)), qPrintable(label->shownText()));
    QCOMPARE(label->toolTip(), longName);
    QCOMPARE(label->accessibleName(), longName);
    QCOMPARE(view.findChild<QLabel *>("vxControl2")->text(), "Cutoff");
}

void TestViewController::keyboardReachesTablesAndControls()
{
    Window window;
    auto *plugins = window.child<QTableView>("pluginTableView");
    auto *parameters = window.child<QTableView>("tablePlistOfSelectedPlugin");
    // Both tables must take focus from Tab, or the Tab walk below could never reach the parameter
    // table.
    QVERIFY(plugins->focusPolicy() & Qt::TabFocus);
    QVERIFY(parameters->focusPolicy() & Qt::TabFocus);

    // Arrow keys in the plug-in table pick plug-ins.
    window.view->activateWindow();
    plugins->setFocus();
    // Two Down presses in the plug-in table must leave some plug-in loaded. Which one it is does
    // not matter here.
    QTest::keyClick(plugins, Qt::Key_Down);
    QTest::keyClick(plugins, Qt::Key_Down);
    QVERIFY(window.view->session().loadedPlugin().has_value());

    // Tab walks from the plug-in table to the parameter table.
    QApplication::setActiveWindow(window.view.get());
    plugins->setFocus();
    // Presses Tab at most six times, stopping as soon as the parameter table has focus.
    for (int i = 0; i < 6 && QApplication::focusWidget() != parameters; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), parameters);

    window.pick("Synth One");
    window.view->session().selectParameterRow(3);
    auto *encoder = window.child<QAbstractButton>("vxRotBtn2_Pressed");
    encoder->setFocus();
    // Space and Return each activate the focused encoder. Row 3 goes to slot 1, the selection
    // moves on, and Return then puts row 4 there.
    QTest::keyClick(encoder, Qt::Key_Space);
    QCOMPARE(window.slotList()[1].parameter, "Param 3");
    QTest::keyClick(encoder, Qt::Key_Return);
    QCOMPARE(window.slotList()[1].parameter, "Param 4");
}

// Saves one edit, then checks the saved message, the ".prev" backup beside the live file and the
// first order entry. The chart is opened as the live path plus ".html".
void TestViewController::saveButtonWrites()
{
    Window window;
    window.pick("Acme Delay");
    window.view->session().selectParameterRow(3);
    window.click("vxRotBtn1_Pressed");
    window.click("vxExportToPlist");
    QCOMPARE(window.alerts.alerts.last().first, "New Mapping has been saved");
    const QString live = window.text("labPluginPlistLocation");
    QVERIFY(QFileInfo::exists(live + ".prev"));
    const auto file = ParameterOrderFile::read(live);
    QCOMPARE(ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder)
                 ->first(),
             "3 Mix");

    window.click("vxCreateChart");
    QCOMPARE(window.opener.opened, QStringList{live + ".html"});
}

void TestViewController::searchKeepsAMatchSelected()
{
    Window window;
    window.pick("Synth One");
    EditorSession &session = window.view->session();
    session.selectParameterRow(3);
    auto *search = window.child<QLineEdit>("parameterSearchField");
    // keyClicks types one character at a time, so the filter is applied while typing.
    QTest::keyClicks(search, "Param 22");
    // The row selected before is gone from view; the match is selected instead.
    QCOMPARE(session.parameterView().rowCount(), 1);
    // Row 0 of the filtered view is selected, which is why encoder 2 (slot 1) then gets Param 22.
    QCOMPARE(session.selectedParameterRow(), 0);
    window.click("vxRotBtn2_Pressed");
    QCOMPARE(window.slotList()[1].parameter, "Param 22");

    search->clear();
    QTest::keyClicks(search, "no such parameter");
    QVERIFY(!session.selectedParameterRow());
    // The undo index is recorded so the test can prove that the click pushed no command.
    const int edits = session.document().undoStack().index();
    window.click("vxRotBtn3_Pressed"); // nothing to assign: nothing changes
    QCOMPARE(window.slotList()[2].parameter, "Param 3");
    QCOMPARE(session.document().undoStack().index(), edits);
    QVERIFY(window.alerts.alerts.isEmpty());
    // The helper display says what is missing.
    QCOMPARE(window.text("labelHelperDisplay"),
             "Select a parameter in the list first, then click a control to put it there");
}

void TestViewController::pressBelowTheParameterRowsKeepsTheSelection()
{
    Window window;
    window.pick("Acme Delay");
    EditorSession &session = window.session();
    session.selectParameterRow(2); // "2 Feedback"
    auto *table = window.child<QTableView>("tablePlistOfSelectedPlugin");
    const int lastRow = table->model()->rowCount() - 1;
    // The point lies 10 pixels below the last row. Both checks confirm it is inside the viewport
    // but on no row, otherwise the click would not test the empty area.
    const QPoint below(table->viewport()->width() / 2,
                       table->rowViewportPosition(lastRow) + table->rowHeight(lastRow) + 10);
    QVERIFY(table->viewport()->rect().contains(below));
    QVERIFY(!table->indexAt(below).isValid());

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(session.selectedParameterRow(), 2);
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(window.slotList()[0].parameter, "Feedback");

    // A press on a row still selects it.
    const QRect mix = table->visualRect(table->model()->index(3, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, mix.center());
    QCOMPARE(session.selectedParameterRow(), 3);
}

void TestViewController::unsavedEditsAreMarkedAndGuarded_data()
{
    // The rows combine the close answer with a save that is made to fail. closes and saved are the
    // outcomes each row expects.
    QTest::addColumn<UserPrompts::CloseAnswer>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved"); // the edit reached the file

    QTest::newRow("cancel keeps the window") << UserPrompts::CloseAnswer::Cancel << false << false
                                             << false;
    QTest::newRow("discard closes") << UserPrompts::CloseAnswer::Discard << false << true << false;
    QTest::newRow("save saves and closes")
        << UserPrompts::CloseAnswer::Save << false << true << true;
    QTest::newRow("failed save keeps the window")
        << UserPrompts::CloseAnswer::Save << true << false << false;
}

void TestViewController::unsavedEditsAreMarkedAndGuarded()
{
    QFETCH(UserPrompts::CloseAnswer, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, closes);
    QFETCH(bool, saved);

    Window window;
    window.pick("Acme Delay");
    const QString live = window.text("labPluginPlistLocation");
    const QByteArray before = TestFiles::read(live);
    // The window's modified mark is off after a pick and on after one edit.
    QVERIFY(!window.view->isWindowModified());
    window.session().selectParameterRow(2);
    window.click("vxRotBtn4_Pressed");
    QVERIFY(window.view->isWindowModified());

    // A folder in the place of the backup stops the save.
    if (saveFails)
        QVERIFY(QDir().mkpath(live + ".prev"));

    // Closing with unsaved edits asks first, naming the plug-in.
    window.alerts.closeAnswer = answer;
    // close() returns whether the window closed. In every row the question is asked exactly once
    // and names Acme Delay.
    QCOMPARE(window.view->close(), closes);
    QCOMPARE(window.alerts.questions.size(), 1);
    QCOMPARE(window.alerts.questions[0].first, "Unsaved mapping");
    QCOMPARE(window.alerts.questions[0].second,
             "The mapping of Acme Delay has changes that have not been saved.");
    QCOMPARE(window.view->isVisible(), !closes);
    QCOMPARE(window.view->isWindowModified(), !saved);
    const auto file = ParameterOrderFile::read(live);
    const QStringList order =
        *ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder);
    // Encoder 4 is slot 3, so the order file shows "2 Feedback" there only when the save
    // succeeded. Otherwise the file's bytes are unchanged.
    QCOMPARE(order.value(3) == "2 Feedback", saved);
    if (!saved)
        QCOMPARE(TestFiles::read(live), before);
    if (saveFails)
        QCOMPARE(window.alerts.alerts.last().first, "Mapping has not been saved");
    if (closes)
        return;

    // Once saved, nothing is unsaved: it closes at once, without asking.
    if (saveFails)
        QVERIFY(QDir(live + ".prev").removeRecursively());
    window.click("vxExportToPlist");
    QVERIFY(!window.view->isWindowModified());
    QVERIFY(window.view->close());
    QCOMPARE(window.alerts.questions.size(), 1);
}

void TestViewController::unsavedEditsSurviveACancelledPick()
{
    Window window;
    window.pick("Synth One");
    EditorSession &session = window.view->session();
    session.selectParameterRow(4);
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(window.slotList()[0].parameter, "Param 4");

    // The user keeps the edits: nothing is read again, the row stays put.
    window.alerts.discardAnswer = false;
    window.pick("Acme Delay");
    QCOMPARE(window.alerts.questions.size(), 1);
    QCOMPARE(window.alerts.questions[0].first, "Discard unsaved changes?");
    QCOMPARE(session.loadedPlugin()->plugin, "Synth One");
    QCOMPARE(window.slotList()[0].parameter, "Param 4");
    QCOMPARE(session.selectedPlugin()->plugin, "Synth One");
    window.click("vxPluginMode_0");
    QCOMPARE(session.document().mode(), PluginMode::Instrument);
    QVERIFY(window.child<QRadioButton>("vxPluginMode_1")->isChecked());
    // By this point, three declined questions have been asked: picking Acme Delay, switching mode
    // and picking Synth One again.
    window.pick("Synth One"); // picking it again would read it again
    QCOMPARE(window.slotList()[0].parameter, "Param 4");
    QCOMPARE(window.alerts.questions.size(), 3);
    // The edit can still be undone: keeping it kept its history.
    QVERIFY(session.document().undoStack().canUndo());

    // Letting them go loads the other plug-in.
    window.alerts.discardAnswer = true;
    window.pick("Acme Delay");
    QCOMPARE(session.loadedPlugin()->plugin, "Acme Delay");
    QVERIFY(!window.view->isWindowModified());
}

void TestViewController::discardQuestionSaysWhatDropsTheEdits_data()
{
    QTest::addColumn<QString>("what"); // what the user does with an edit unsaved
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("loaded"); // the plug-in loaded afterwards
    const QString unsaved = "The mapping of Synth One has changes that have not been saved. ";
    QTest::newRow("picking it again") << "pick Synth One"
                                      << unsaved + "Reading the file again will drop them."
                                      << "Synth One";
    QTest::newRow("picking another") << "pick Acme Delay"
                                     << unsaved + "Opening Acme Delay will drop them."
                                     << "Acme Delay";
    QTest::newRow("switching the mode")
        << "mode" << unsaved + "Switching the mode reads the file again and will drop them."
        << "Synth One";
}

void TestViewController::discardQuestionSaysWhatDropsTheEdits()
{
    QFETCH(QString, what);
    QFETCH(QString, detail);
    QFETCH(QString, loaded);

    Window window;
    window.pick("Synth One");
    EditorSession &session = window.session();
    session.selectParameterRow(4);
    window.click("vxRotBtn1_Pressed");
    QVERIFY(session.hasUnsavedEdits());

    // what.mid(5) strips "pick " to leave the plug-in name.
    if (what == "mode")
        window.click("vxPluginMode_0");
    else
        window.pick(what.mid(5));
    // One question is asked, with the same title each time and a detail naming the action that
    // drops the edits.
    QCOMPARE(window.alerts.questions.size(), 1);
    QCOMPARE(window.alerts.questions[0].first, "Discard unsaved changes?");
    QCOMPARE(window.alerts.questions[0].second, detail);

    // Let go, the edit and its history are gone.
    QCOMPARE(session.loadedPlugin()->plugin, loaded);
    QVERIFY(!session.hasUnsavedEdits());
    QVERIFY(!session.document().undoStack().canUndo());
    QVERIFY(!window.view->isWindowModified());
    if (loaded == "Synth One")
        QCOMPARE(window.text("vxControl1"), "Master Volume");
}

void TestViewController::undoAndRedoFollowTheEdits()
{
    Window window;
    window.pick("Synth One");
    // The window's undo and redo actions are the same objects the controller exposes through
    // actions().
    QAction *undo = window.action("editUndo");
    QAction *redo = window.action("editRedo");
    QVERIFY(undo);
    QVERIFY(redo);
    QCOMPARE(undo, window.view->actions().undo);
    QCOMPARE(redo, window.view->actions().redo);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    window.session().selectParameterRow(3);
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(window.text("vxControl1"), "Param 3");
    QVERIFY(undo->isEnabled());
    // The action text is "&Undo " plus the command text.
    QCOMPARE(undo->text(), "&Undo Assign Param 3 to Encoder 1");

    undo->trigger();
    QCOMPARE(window.text("vxControl1"), "Master Volume");
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QCOMPARE(redo->text(), "&Redo Assign Param 3 to Encoder 1");
    // Undoing back to the loaded state clears the window's modified mark.
    QVERIFY(!window.view->isWindowModified()); // back where the file is

    redo->trigger();
    QCOMPARE(window.text("vxControl1"), "Param 3");
    QVERIFY(window.view->isWindowModified());

    // The keys work on the window.
    window.view->activateWindow();
    // The window must be active for the Ctrl+Z and Ctrl+Shift+Z shortcuts to reach its actions.
    QVERIFY(QTest::qWaitForWindowActive(window.view.get()));
    QTest::keyClick(window.view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.text("vxControl1"), "Master Volume");
    QTest::keyClick(window.view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.text("vxControl1"), "Param 3");
}

void TestViewController::actionsFollowTheDocument_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("enabled"); // of DocumentActions

    // The lists are combined per row. For example, the home page of two enables forward moves but
    // not delete or back moves, while the last page enables back moves and delete.
    const QStringList files{"fileSaveMapping", "fileRecallPrevious", "fileRecallOriginal",
                            "fileCreateChart"};
    const QStringList edits{"pageAdd", "pageClearAll"};
    // These three need a document but not a particular page. pageMoveTo additionally needs more
    // than one page, hence the separate list.
    const QStringList pages = edits + QStringList{"pageMoveTo"}; // more than one page
    const QStringList forward{"pageNext", "pageLast", "pageMoveNext", "pageMoveLast"};
    const QStringList back{"pagePrevious", "pageFirst", "pageMoveFirst", "pageMovePrevious"};
    QTest::newRow("nothing loaded") << "nothing" << QStringList();
    QTest::newRow("home page of two") << "home" << files + pages + forward;
    QTest::newRow("last page of two")
        << "last" << files + pages + back + QStringList{"pageDelete"};
    QTest::newRow("middle page of three, after adding one")
        << "middle" << files + pages + forward + back + QStringList{"pageDelete", "editUndo"};
    QTest::newRow("after an edit") << "edited" << files + pages + forward + QStringList{"editUndo"};
    QTest::newRow("after undoing it")
        << "undone" << files + pages + forward + QStringList{"editRedo"};
    // Acme Delay has a single page in insert/effect mode, so only the file actions, Add Page and
    // Clear All Pages are enabled.
    QTest::newRow("insert/effect, one page") << "one page" << files + edits;
    // An empty plug-in file cannot be read. Only the two recall actions remain enabled, so a
    // backup can still be brought back.
    QTest::newRow("unreadable file")
        << "unreadable"
        << QStringList{"fileRecallPrevious", "fileRecallOriginal"};
}

void TestViewController::actionsFollowTheDocument()
{
    QFETCH(QString, state);
    QFETCH(QStringList, enabled);

    Window window;
    if (state == "unreadable") {
        // The empty file is written after the window is built, so btnRunCheck rescans the home
        // folder to list it.
        TestFiles::write(TestFiles::logicPluginFile(window.home.path(), "Broken Synth"), "");
        window.click("btnRunCheck");
        window.pick("Broken Synth");
    } else if (state == "one page") {
        window.pick("Acme Delay");
    } else if (state != "nothing") {
        window.pick("Synth One");
    }
    if (state == "last") {
        window.click("nextPageButtonPressed");
    } else if (state == "middle") {
        // Adding a page shows the new third page, and going back one page shows the middle page.
        window.click("newPageButtonPressed");
        window.click("prevPageButtonPressed");
        QCOMPARE(window.text("labTotalPagesIndicator"), "3 Pages");
        QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 2");
    } else if (state == "edited" || state == "undone") {
        window.session().selectParameterRow(3);
        window.click("vxRotBtn1_Pressed");
        if (state == "undone")
            window.action("editUndo")->trigger();
    }

    for (const char *name : DocumentActions) {
        QAction *action = window.action(QLatin1String(name));
        QVERIFY2(action, name);
        QVERIFY2(action->isEnabled() == enabled.contains(QLatin1String(name)), name);
    }
    for (const char *name : AlwaysActions) {
        QAction *action = window.action(QLatin1String(name));
        QVERIFY2(action && action->isEnabled(), name);
    }
    // The buttons under the parameters follow their actions.
    const char *const buttons[][2] = {{"vxExportToPlist", "fileSaveMapping"},
                                      {"vxRecallPreviousMapping", "fileRecallPrevious"},
                                      {"vxRecallOriginalMapping", "fileRecallOriginal"},
                                      {"vxCreateChart", "fileCreateChart"}};
    // Each button under the parameter table must match the enabled state of its action in every
    // row.
    for (const auto &[button, action] : buttons)
        QVERIFY2(window.child(QLatin1String(button))->isEnabled() ==
                     enabled.contains(QLatin1String(action)),
                 button);
}

void TestViewController::movePageToAsksForThePage_data()
{
    // Rows give the page typed into the dialog, or 0 to cancel it, along with the expected page
    // text and the number of commands pushed.
    QTest::addColumn<int>("answer"); // the page typed, or 0 to cancel
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("exchange with page 3") << 3 << "Controls 2 of 2" << 1;
    QTest::newRow("cancelled") << 0 << "Controls 1 of 2" << 0;
}

void TestViewController::movePageToAsksForThePage()
{
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(int, undoSteps);

    Window window;
    window.pick("Synth One");
    window.click("newPageButtonPressed");
    window.click("prevPageButtonPressed"); // page 2 of 3 on show
    const QString pageTwoFirst = window.text("vxControl1");
    const int before = window.session().document().undoStack().count();
    // trigger() blocks inside the dialog's exec. A zero-delay timer therefore runs inside that
    // loop, where it checks that the range is 1 to 3 (the page count) and then answers.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->intMinimum(), 1);
        QCOMPARE(dialog->intMaximum(), 3);
        if (answer == 0) {
            dialog->reject();
            return;
        }
        dialog->setIntValue(answer);
        dialog->accept();
    });
    window.action("pageMoveTo")->trigger();
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), shown);
    QCOMPARE(window.session().document().undoStack().count(), before + undoSteps);
    // Moving page 2 to page 3 leaves page 3 on show, which now holds page 2's old first control.
    if (undoSteps) // page 2's contents now on page 3, which is on show
        QCOMPARE(window.text("vxControl1"), pageTwoFirst);
    QVERIFY(window.alerts.alerts.isEmpty());
}

// Builds the main window by hand from a session and cloud actions. Checks its menus and status
// bar, the edit and undo round trip, and the question put on close.
void TestViewController::mainWindowHasMenusAndAStatusBar()
{
    QTemporaryDir home;
    TestFiles::writeTwoPlugins(home.path());
    PromptRecorder alerts;
    RecordingOpener opener;
    EditorSession session(home.path(), alerts, opener);
    CloudFixture cloudParts(QStringLiteral("http://127.0.0.1:9/"));
    // CloudActions needs a client and credentials, which the fixture builds around the address it
    // is given.
    CloudActions cloud(cloudParts.client, cloudParts.credentials, session, alerts);
    MainWindow window(session, cloud);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.objectName(), "cwinMainWindow");
    QCOMPARE(window.centralWidget(), &window.content());
    QCOMPARE(window.content().objectName(), "ViewController");
    QVERIFY(window.findChild<QStatusBar *>());

    QStringList titles;
    QMap<QString, QList<QAction *>> menus;
    for (QAction *entry : window.menuBar()->actions()) {
        // Strips the '&' mnemonic markers so titles compare as plain words.
        const QString title = entry->text().remove(u'&');
        titles << title;
        QVERIFY2(entry->menu(), qPrintable(title));
        menus[title] = entry->menu()->actions();
    }
    QCOMPARE(titles, (QStringList{"File", "Edit", "Page", "Help"}));
    const WindowActions &actions = window.content().actions();
    QVERIFY(menus["File"].contains(actions.save));
    QVERIFY(menus["File"].contains(actions.quit));
    QVERIFY(menus["Edit"].contains(actions.undo));
    QVERIFY(menus["Edit"].contains(actions.redo));
    QVERIFY(menus["Page"].contains(actions.addPage));
    QVERIFY(menus["Help"].contains(actions.instructions));

    // An edit marks the window and shows in the status bar; undoing it
    // through the menu's action clears the mark.
    for (int row = 0; row < session.catalogue().rowCount(); ++row) {
        if (session.catalogue().entryAt(row)->plugin == "Synth One")
            session.selectPlugin(row);
    }
    QCOMPARE(session.loadedPlugin()->plugin, "Synth One");
    QVERIFY(!window.isWindowModified());
    session.selectParameterRow(3);
    session.clickControl(0);
    QVERIFY(window.isWindowModified());
    // The status bar reports the undo text of the command just pushed.
    QCOMPARE(window.statusBar()->currentMessage(), "Last edit: Assign Param 3 to Encoder 1");
    actions.undo->trigger();
    QVERIFY(!window.isWindowModified());
    actions.redo->trigger();

    // Closing with the edit unsaved asks, and Cancel keeps the window.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(alerts.questions.size(), 1);
    QCOMPARE(alerts.questions[0].first, "Unsaved mapping");
}

void TestViewController::namesShowAsWritten()
{
    QTemporaryDir home;
    // The folder name holds markup and an ampersand to check that they are never rendered.
    const QString plugin = "<b>Loud & Co"; // a folder name cannot hold a slash
    TestFiles::write(TestFiles::logicPluginFile(home.path(), plugin),
                     TestFiles::orderPlist({"1 <i>Gain</i>", "2 A&amp;B"}));
    PromptRecorder alerts;
    ViewController view(home.path(), &alerts);
    view.show();
    view.session().selectPlugin(0);

    for (const char *name : {"labVCScreen_Title", "labPluginPlistLocation", "labelHelperDisplay"})
        QCOMPARE(view.findChild<QLabel *>(QLatin1String(name))->textFormat(), Qt::PlainText);
    QVERIFY(view.findChild<QLabel *>("labVCScreen_Title")->text().startsWith(plugin));
    // Tooltips render the names as written, markup and all (Qt shows a
    // tooltip as rich text only when it looks like markup).
    const char *const cases[][3] = {{"vxRotBtn1_Pressed", "vxControl1", "<i>Gain</i>"},
                                    {"vxRotBtn2_Pressed", "vxControl2", "A&amp;B"}};
    for (const auto &[control, labelName, expected] : cases) {
        auto *label = view.findChild<QLabel *>(QLatin1String(labelName));
        QCOMPARE(shown(label->toolTip()), QLatin1String(expected));
        auto *button = view.findChild<QAbstractButton *>(QLatin1String(control));
        QVERIFY2(shown(button->toolTip()).endsWith(QLatin1String(expected)),
                 qPrintable(button->toolTip()));
    }

    // So do the rows of both tables: the plug-in's file, and each parameter.
    const QAbstractItemModel *plugins = view.findChild<QTableView *>("pluginTableView")->model();
    const QString file = TestFiles::logicPluginFile(home.path(), plugin);
    // Every column of the plug-in row has a tooltip of the plug-in's file path.
    for (int column = 0; column < plugins->columnCount(); ++column)
        QCOMPARE(shown(plugins->index(0, column).data(Qt::ToolTipRole).toString()), file);
    const QAbstractItemModel *parameters =
        view.findChild<QTableView *>("tablePlistOfSelectedPlugin")->model();
    // Rows 1 and 2 of the parameter table are checked, because row 0 is the blank entry. Column 0
    // holds the number and column 1 the name.
    const char *const rows[][2] = {{"1", "<i>Gain</i>"}, {"2", "A&amp;B"}};
    for (int row = 1; row <= 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QModelIndex index = parameters->index(row, column);
            const QString expected = QLatin1String(rows[row - 1][column]);
            QCOMPARE(index.data().toString(), expected);
            QCOMPARE(shown(index.data(Qt::ToolTipRole).toString()), expected);
        }
    }
}

void TestViewController::alertIsAModalWarningWithOneButton()
{
    QWidget parent;
    MessageBoxPrompts alert(&parent);
    // The detail mixes a blank line, markup and an ampersand. It must come back from the box
    // unchanged and be shown as plain text.
    const QString detail = "Line one\n\n<b>not bold</b> & /path/with <tags>";
    QString seenText, seenDetail;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    Qt::TextFormat detailFormat = Qt::AutoText;
    // The timer fires inside alertUser's modal loop. It reads the box's text, icon, button count,
    // modality and the format of Qt's informative label, then clicks Ok to end the loop.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        seenDetail = box->informativeText();
        seenIcon = box->icon();
        buttons = box->buttons().size();
        modal = box->windowModality() == Qt::ApplicationModal;
        detailFormat = box->findChild<QLabel *>("qt_msgbox_informativelabel")->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    alert.alertUser("Brief instructions on use", detail);
    QCOMPARE(seenText, "Brief instructions on use");
    QCOMPARE(seenDetail, detail);
    QCOMPARE(seenIcon, QMessageBox::Warning);
    QCOMPARE(buttons, 1);
    QVERIFY(modal);
    QCOMPARE(detailFormat, Qt::PlainText);
}

void TestViewController::closeQuestionIsPlainTextWithThreeButtons_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<UserPrompts::CloseAnswer>("answer");
    QTest::newRow("save") << QMessageBox::Save << UserPrompts::CloseAnswer::Save;
    QTest::newRow("discard") << QMessageBox::Discard << UserPrompts::CloseAnswer::Discard;
    QTest::newRow("cancel") << QMessageBox::Cancel << UserPrompts::CloseAnswer::Cancel;
}

// Same approach for the close question, run once for each of the three buttons. The answer
// returned must match the button clicked, and both title and detail must stay plain text.
void TestViewController::closeQuestionIsPlainTextWithThreeButtons()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(UserPrompts::CloseAnswer, answer);

    QWidget parent;
    MessageBoxPrompts prompts(&parent);
    const QString title = "Unsaved <b>mapping</b>";
    const QString detail = "The mapping of <i>Loud</i> & Co has changes that have not been saved.";
    QString seenText, seenDetail;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    Qt::TextFormat textFormat = Qt::AutoText;
    Qt::TextFormat detailFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        seenDetail = box->informativeText();
        buttons = box->standardButtons();
        modal = box->windowModality() == Qt::ApplicationModal;
        // qt_msgbox_label and qt_msgbox_informativelabel are the object names QMessageBox gives
        // its two text labels.
        textFormat = box->findChild<QLabel *>("qt_msgbox_label")->textFormat();
        detailFormat = box->findChild<QLabel *>("qt_msgbox_informativelabel")->textFormat();
        box->button(button)->click();
    });
    QCOMPARE(prompts.askSaveBeforeClose(title, detail), answer);
    QCOMPARE(seenText, title);
    QCOMPARE(seenDetail, detail);
    QCOMPARE(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY(modal);
    QCOMPARE(textFormat, Qt::PlainText);
    QCOMPARE(detailFormat, Qt::PlainText);
}

// These tests use widgets, so a full QApplication is needed.
QTEST_MAIN(TestViewController)
#include "tst_viewcontroller.moc"
