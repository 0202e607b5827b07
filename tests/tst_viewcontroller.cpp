#include "app/EditorSession.h"
#include "app/ViewController.h"
#include "support/AlertRecorder.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestViewController : public QObject
{
    Q_OBJECT
private slots:
    void listsPluginsOfTheHomeFolder();
};

void TestViewController::listsPluginsOfTheHomeFolder()
{
    QTemporaryDir home;
    const QByteArray plist = TestFiles::orderPlist({"1 Volume", "2 Pan"});
    QVERIFY(TestFiles::write(
        home.filePath("Music/Audio Music Apps/Plug-In Settings/Synth One/CSParameterOrder.plist"),
        plist));
    QVERIFY(TestFiles::write(
        home.filePath("Library/Audio/Presets/Acme/Acme Delay/CSParameterOrder.plist"), plist));

    AlertRecorder alerts;
    ViewController window(home.path(), &alerts);
    window.show();

    auto *table = window.findChild<QTableView *>("pluginTableView");
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << table->model()->index(row, 0).data().toString();
    names.sort();
    QCOMPARE(names, (QStringList{"Acme Delay", "Synth One"}));
    QCOMPARE(window.findChild<QLabel *>("labVCScreen_Title")->text(), "Please Select a plugin");
    QCOMPARE(window.findChild<QLabel *>("labelHelperDisplay")->text(), "Please Select a Plugin");
    for (const char *name : {"btnRunCheck", "pluginSearchField", "labPluginPlistLocation",
                             "mainTitle_Sub", "tablePlistOfSelectedPlugin"})
        QVERIFY2(window.findChild<QWidget *>(QLatin1String(name)), name);
    // Nothing is loaded until the user picks a row.
    QCOMPARE(window.session().state().pageCount, 0);
    QVERIFY(alerts.alerts.isEmpty());
}

QTEST_MAIN(TestViewController)
#include "tst_viewcontroller.moc"
