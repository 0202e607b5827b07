#include "app/EditorSession.h"
#include "app/ViewController.h"
#include "panel/MessageBoxAlert.h"
#include "mapping/ParameterOrderFile.h"
#include "mapping/PlistKeys.h"
#include "support/AlertRecorder.h"
#include "support/TestDoubles.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QStringList numbered(const QString &stem, int count)
{
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries << QStringLiteral("%1 %2 %1").arg(i).arg(stem);
    return entries;
}

// A temporary home with two plug-ins, shown in a real window.
struct Window
{
    QTemporaryDir home;
    AlertRecorder alerts;
    RecordingOpener opener;
    std::unique_ptr<ViewController> view;

    Window()
    {
        // An instrument (it has a volume) of two pages and an effect of one.
        QStringList synth = numbered("Param", 40);
        synth[0] = "1 Master Volume";
        TestFiles::write(TestFiles::logicPluginFile(home.path(), "Synth One"),
                         TestFiles::orderPlist(synth));
        TestFiles::write(
            home.filePath("Library/Audio/Presets/Acme/Acme Delay/CSParameterOrder.plist"),
            TestFiles::orderPlist({"1 Time", "2 Feedback", "3 Mix"}));
        view = std::make_unique<ViewController>(home.path(), &alerts, &opener);
        view->show();
    }
    template <typename T = QWidget>
    T *child(const QString &name) const
    {
        return view->findChild<T *>(name);
    }
    QString text(const QString &label) const { return child<QLabel>(label)->text(); }
    QString fullText(const QString &label) const { return child<QLabel>(label)->toolTip(); }
    // Picks the plug-in row with that name in the table, as a click would.
    void pick(const QString &plugin)
    {
        auto *table = child<QTableView>("pluginTableView");
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, 0).data().toString() == plugin) {
                const QRect cell = table->visualRect(table->model()->index(row, 0));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        }
        QFAIL("no such plug-in row");
    }
    void click(const QString &control) const
    {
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
    void listsPluginsOfTheHomeFolder();
    void pickingAPluginShowsIt();
    void modeSwitchReadsTheFileAgain();
    void panelControlsAssign();
    void keyboardReachesTablesAndControls();
    void saveButtonWrites();
    void searchKeepsAMatchSelected();
    void unsavedEditsAreMarkedAndGuarded();
    void unsavedEditsSurviveACancelledPick();
    void namesShowAsWritten();
    void alertIsAModalWarningWithOneButton();
};

void TestViewController::listsPluginsOfTheHomeFolder()
{
    Window window;
    auto *table = window.child<QTableView>("pluginTableView");
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << table->model()->index(row, 0).data().toString();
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
                             "cwinUploadWindow", "cwinDownloadWindow", "myArrayController",
                             "arrayControllerPlistSelected", "vxRotaryBtn8", "vx_ctrl_Btn4",
                             "vx_ctrl_LED1"})
        QVERIFY2(window.view->findChild<QObject *>(QLatin1String(name)), name);
    // Nothing is loaded until the user picks a row, and no mode is chosen;
    // there is nothing to save, recall or chart yet.
    for (const char *name : {"vxExportToPlist", "vxRecallOriginalMapping",
                             "vxRecallPreviousMapping", "vxCreateChart"})
        QVERIFY2(!window.child(QLatin1String(name))->isEnabled(), name);
    QCOMPARE(window.view->session().state().pageCount, 0);
    QVERIFY(!window.child<QRadioButton>("vxPluginMode_1")->isChecked());
    QVERIFY(!window.child<QRadioButton>("vxPluginMode_0")->isChecked());
    // Clicking the panel or switching mode with nothing loaded does nothing.
    window.click("vxRotBtn1_Pressed");
    window.click("vxPluginMode_0");
    window.click("nextPageButtonPressed");
    QCOMPARE(window.view->session().state().pageCount, 0);
    QVERIFY(window.alerts.alerts.isEmpty());
}

void TestViewController::pickingAPluginShowsIt()
{
    Window window;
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
    QCOMPARE(window.fullText("vxControl1"), "Master Volume");
    QCOMPARE(window.fullText("vx_lab_Fade3"), "Param 15");
    QCOMPARE(window.fullText("vx_lab_LED8"), "Param 37");
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Home Page");
    QCOMPARE(window.text("labTotalPagesIndicator"), "2 Pages");
    QVERIFY(window.child("pageLimitWarning")->isHidden());

    auto *parameters = window.child<QTableView>("tablePlistOfSelectedPlugin");
    QCOMPARE(parameters->model()->rowCount(), 41); // the blank entry and 40 parameters
    QCOMPARE(parameters->selectionModel()->selectedRows().value(0).row(), 0);

    // Clicking the picked row again reloads it from disk, dropping edits.
    window.view->session().selectParameterRow(2);
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(window.fullText("vxControl1"), "Param 2");
    window.pick("Synth One");
    QCOMPARE(window.fullText("vxControl1"), "Master Volume");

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
    QCOMPARE(session.state().slotList.size(), 49);

    window.click("vxPluginMode_0");
    QCOMPARE(session.state().pluginMode, 0);
    QCOMPARE(session.state().slotList.size(), 40); // five 8-slot pages
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Page 1 of 5");
    QCOMPARE(window.text("labelHelperDisplay"), "Editing Synth One in Insert/Effect Mode");
    QVERIFY(!window.child("fadersLockedWarning")->isHidden());

    window.click("vxPluginMode_1");
    QCOMPARE(session.state().slotList.size(), 49);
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

    session.selectParameterRow(5); // "5 Param 5"
    window.click("vxPressed_Fade3");
    QCOMPARE(session.state().slotList[14].parameter, "Param 5");
    QCOMPARE(window.fullText("vx_lab_Fade3"), "Param 5");
    // The selection moved on to the next parameter.
    QCOMPARE(session.selectedParameterRow(), 6);

    window.click("nextPageButtonPressed");
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 1");
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(session.state().slotList[37].parameter, "Param 6");
    QCOMPARE(window.fullText("vxControl1"), "Param 6");
    QCOMPARE(window.text("lab_PageCurrentlyDisplayed"), "Controls 1 of 1");

    window.click("newPageButtonPressed");
    QCOMPARE(window.text("labTotalPagesIndicator"), "3 Pages");
    window.click("deletePageButtonPressed");
    QCOMPARE(window.text("labTotalPagesIndicator"), "2 Pages");
    QVERIFY(window.alerts.alerts.isEmpty());

    window.pick("Acme Delay");
    window.click("vxPressed_Hom1");
    QCOMPARE(window.alerts.alerts.size(), 1);
    QCOMPARE(window.alerts.alerts[0].first, "Not allowable in Insert/Effects mode");

    window.click("vxHelpMe");
    QCOMPARE(window.alerts.alerts.last().first, "Brief instructions on use");
}

void TestViewController::keyboardReachesTablesAndControls()
{
    Window window;
    auto *plugins = window.child<QTableView>("pluginTableView");
    auto *parameters = window.child<QTableView>("tablePlistOfSelectedPlugin");
    QVERIFY(plugins->focusPolicy() & Qt::TabFocus);
    QVERIFY(parameters->focusPolicy() & Qt::TabFocus);

    // Arrow keys in the plug-in table pick plug-ins.
    window.view->activateWindow();
    plugins->setFocus();
    QTest::keyClick(plugins, Qt::Key_Down);
    QTest::keyClick(plugins, Qt::Key_Down);
    QVERIFY(window.view->session().loadedPlugin().has_value());

    // Tab walks from the plug-in table to the parameter table.
    QApplication::setActiveWindow(window.view.get());
    plugins->setFocus();
    for (int i = 0; i < 6 && QApplication::focusWidget() != parameters; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), parameters);

    window.pick("Synth One");
    window.view->session().selectParameterRow(3);
    auto *encoder = window.child<QAbstractButton>("vxRotBtn2_Pressed");
    encoder->setFocus();
    QTest::keyClick(encoder, Qt::Key_Space);
    QCOMPARE(window.view->session().state().slotList[1].parameter, "Param 3");
    QTest::keyClick(encoder, Qt::Key_Return);
    QCOMPARE(window.view->session().state().slotList[1].parameter, "Param 4");
}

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
    QTest::keyClicks(search, "Param 22");
    // The row selected before is gone from view; the match is selected instead.
    QCOMPARE(session.parameterView().rowCount(), 1);
    QCOMPARE(session.selectedParameterRow(), 0);
    window.click("vxRotBtn2_Pressed");
    QCOMPARE(session.state().slotList[1].parameter, "Param 22");

    search->clear();
    QTest::keyClicks(search, "no such parameter");
    QVERIFY(!session.selectedParameterRow());
    window.click("vxRotBtn3_Pressed"); // nothing to assign: nothing happens
    QCOMPARE(session.state().slotList[2].parameter, "Param 3");
    QVERIFY(window.alerts.alerts.isEmpty());
}

void TestViewController::unsavedEditsAreMarkedAndGuarded()
{
    Window window;
    window.pick("Acme Delay");
    QVERIFY(!window.view->isWindowModified());
    window.view->session().selectParameterRow(2);
    window.click("vxRotBtn4_Pressed");
    QVERIFY(window.view->isWindowModified());

    // Closing with unsaved edits asks first; Cancel keeps the window open.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box)
            box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!window.view->close());
    QVERIFY(window.view->isVisible());

    window.click("vxExportToPlist");
    QVERIFY(!window.view->isWindowModified());
    QVERIFY(window.view->close()); // nothing unsaved: it closes at once
}

void TestViewController::unsavedEditsSurviveACancelledPick()
{
    Window window;
    window.pick("Synth One");
    EditorSession &session = window.view->session();
    session.selectParameterRow(4);
    window.click("vxRotBtn1_Pressed");
    QCOMPARE(session.state().slotList[0].parameter, "Param 4");

    // The user keeps the edits: nothing is read again, the row stays put.
    window.alerts.discardAnswer = false;
    window.pick("Acme Delay");
    QCOMPARE(window.alerts.questions.size(), 1);
    QCOMPARE(window.alerts.questions[0].first, "Discard unsaved changes?");
    QCOMPARE(session.loadedPlugin()->plugin, "Synth One");
    QCOMPARE(session.state().slotList[0].parameter, "Param 4");
    QCOMPARE(session.selectedPlugin()->plugin, "Synth One");
    window.click("vxPluginMode_0");
    QCOMPARE(session.state().pluginMode, 1);
    QVERIFY(window.child<QRadioButton>("vxPluginMode_1")->isChecked());
    window.pick("Synth One"); // picking it again would read it again
    QCOMPARE(session.state().slotList[0].parameter, "Param 4");
    QCOMPARE(window.alerts.questions.size(), 3);

    // Letting them go loads the other plug-in.
    window.alerts.discardAnswer = true;
    window.pick("Acme Delay");
    QCOMPARE(session.loadedPlugin()->plugin, "Acme Delay");
    QVERIFY(!window.view->isWindowModified());
}

void TestViewController::namesShowAsWritten()
{
    QTemporaryDir home;
    const QString plugin = "<b>Loud & Co"; // a folder name cannot hold a slash
    TestFiles::write(TestFiles::logicPluginFile(home.path(), plugin),
                     TestFiles::orderPlist({"1 <i>Gain</i>", "2 A&amp;B"}));
    AlertRecorder alerts;
    ViewController view(home.path(), &alerts);
    view.show();
    view.session().selectPlugin(0);

    for (const char *name : {"labVCScreen_Title", "labPluginPlistLocation", "labelHelperDisplay"})
        QCOMPARE(view.findChild<QLabel *>(QLatin1String(name))->textFormat(), Qt::PlainText);
    QVERIFY(view.findChild<QLabel *>("labVCScreen_Title")->text().startsWith(plugin));
    // Tooltips render the names as written, markup and all (Qt shows a
    // tooltip as rich text only when it looks like markup).
    const auto shown = [](const QString &tip) {
        QTextDocument rendered;
        rendered.setHtml(tip);
        return Qt::mightBeRichText(tip) ? rendered.toPlainText() : tip;
    };
    const char *const cases[][3] = {{"vxRotBtn1_Pressed", "vxControl1", "<i>Gain</i>"},
                                    {"vxRotBtn2_Pressed", "vxControl2", "A&amp;B"}};
    for (const auto &[control, labelName, expected] : cases) {
        auto *label = view.findChild<QLabel *>(QLatin1String(labelName));
        QCOMPARE(shown(label->toolTip()), QLatin1String(expected));
        auto *button = view.findChild<QAbstractButton *>(QLatin1String(control));
        QVERIFY2(shown(button->toolTip()).endsWith(QLatin1String(expected)),
                 qPrintable(button->toolTip()));
    }
}

void TestViewController::alertIsAModalWarningWithOneButton()
{
    QWidget parent;
    MessageBoxAlert alert(&parent);
    const QString detail = "Line one\n\n<b>not bold</b> & /path/with <tags>";
    QString seenText, seenDetail;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    Qt::TextFormat detailFormat = Qt::AutoText;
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

QTEST_MAIN(TestViewController)
#include "tst_viewcontroller.moc"
