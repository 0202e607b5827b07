/*
 * Checks the plug-in list window. NaturalSortProxy::compare must order names as people read them,
 * and the table must open sorted by name ascending while the session's catalogue keeps the scan
 * order. Header clicks sort by that column and flip it, and the search field filters on name and
 * maker but not on state. Each test builds its own Window, a temporary home holding order files
 * for five Logic plug-ins and three under an Acme folder, and drives the shown view through mouse
 * and key events.
 */
#include "editor/CatalogueModel.h"
#include "editor/EditorSession.h"
#include "editor/NaturalSortProxy.h"
#include "model/PluginScanner.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"
#include "ui/ViewController.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plug-ins in Logic's folder and under a maker's; the scan meets them in
// whatever order the file system gives.
const QStringList LogicPlugins{"Synth 10", "Synth 2", "synth 1", "Space Designer", "Synth 02b"};
// Acme names test numbers by value within one maker: Delay 3 must come before Delay 12.
const QStringList AcmePlugins{"Acme Delay", "Acme Delay 12", "Acme Delay 3"};

// Members are destroyed in reverse order, so the view goes before the recorder and the temporary
// home it was built on.
struct Window
{
    QTemporaryDir home;
    PromptRecorder alerts;
    std::unique_ptr<ViewController> view;

    Window()
    {
        // Every plug-in gets the same one-entry file, so only names and makers tell rows apart.
        const QByteArray file = TestFiles::orderPlist({"1 Volume"});
        for (const QString &plugin : LogicPlugins)
            TestFiles::write(TestFiles::logicPluginFile(home.path(), plugin), file);
        for (const QString &plugin : AcmePlugins)
            TestFiles::write(
                home.filePath("Library/Audio/Presets/Acme/" + plugin + "/CSParameterOrder.plist"),
                file);
        // The view scans the temporary home and reports its prompts to the recorder.
        view = std::make_unique<ViewController>(home.path(), &alerts);
        view->show();
    }
    // Found by object name, so a renamed table makes this null and the test crash.
    QTableView *table() const { return view->findChild<QTableView *>("pluginTableView"); }
    // Reads display text through the table's own model, so rows come in the sorted and filtered
    // order shown on screen.
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            texts << table()->model()->index(row, column).data().toString();
        return texts;
    }
    void clickHeader(int section) const
    {
        QHeaderView *header = table()->horizontalHeader();
        // Clicks the middle of the section in viewport coordinates, as a user would, so the
        // header's own sort handling runs.
        const QPoint centre(header->sectionViewportPosition(section) +
                                header->sectionSize(section) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
};

} // namespace

class TestPluginList : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, keeping the user's real settings out of
    // the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void namesCompareAsTheyRead_data();
    void namesCompareAsTheyRead();
    void listOpensByNameWhileTheCatalogueKeepsTheScanOrder();
    void headerClickSortsByThatColumn();
    void searchNarrowsOnNameAndMaker_data();
    void searchNarrowsOnNameAndMaker();
};

// In each row, first must sort before second.
void TestPluginList::namesCompareAsTheyRead_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("numbers by value") << "Synth 2"
                                      << "Synth 10";
    QTest::newRow("numbers by value, whatever the case") << "synth 2"
                                                         << "Synth 10";
    QTest::newRow("letters without regard to case") << "alpha"
                                                    << "Beta";
    QTest::newRow("a number in the middle") << "EQ 9 Band"
                                            << "EQ 10 Band";
    QTest::newRow("long numbers") << "Take 999999999999999999"
                                  << "Take 1000000000000000000";
    // "Track 007" reads as 7, so it sorts before 8 although its next character "0" is lower than
    // "8".
    QTest::newRow("leading zeros count for nothing") << "Track 007"
                                                     << "Track 8";
    QTest::newRow("a name before its longer versions") << "Synth"
                                                       << "Synth 2";
    QTest::newRow("digits before letters") << "10 Band EQ"
                                           << "Amp";
    QTest::newRow("text after equal numbers") << "Synth 2a"
                                              << "Synth 2b";
}

void TestPluginList::namesCompareAsTheyRead()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Checks both directions and equality, so the compare must be antisymmetric and give zero for
    // equal names.
    QVERIFY(NaturalSortProxy::compare(first, second) < 0);
    QVERIFY(NaturalSortProxy::compare(second, first) > 0);
    QCOMPARE(NaturalSortProxy::compare(first, first), 0);
}

void TestPluginList::listOpensByNameWhileTheCatalogueKeepsTheScanOrder()
{
    Window window;
    // Synth 02b follows Synth 2 because their numbers are equal and a name comes before its longer
    // versions. synth 1 leads despite its lowercase s.
    QCOMPARE(window.column(CatalogueModel::PluginColumn),
             (QStringList{"Acme Delay", "Acme Delay 3", "Acme Delay 12", "Space Designer",
                          "synth 1", "Synth 2", "Synth 02b", "Synth 10"}));
    QHeaderView *header = window.table()->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), int(CatalogueModel::PluginColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // The catalogue underneath is the scan as it came.
    QStringList scanned;
    for (const PluginEntry &entry : PluginScanner::scanHome(window.home.path()))
        scanned << entry.plugin;
    QStringList catalogue;
    for (const PluginEntry &entry : window.view->session().catalogue().entries())
        catalogue << entry.plugin;
    QCOMPARE(catalogue, scanned);

    // Picking a row loads the plug-in on that row of the list.
    const int row = window.column(CatalogueModel::PluginColumn).indexOf("Synth 10");
    const QRect cell = window.table()->visualRect(window.table()->model()->index(row, 0));
    QTest::mouseClick(window.table()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(window.view->session().loadedPlugin()->plugin, "Synth 10");
}

void TestPluginList::headerClickSortsByThatColumn()
{
    Window window;
    const QStringList byType{"Acme",           "Acme",           "Acme",
                             "Logic Built-In", "Logic Built-In", "Logic Built-In",
                             "Logic Built-In", "Logic Built-In"};
    // Acme sorts before Logic Built-In ascending, and the second click reverses that. Only the
    // type column is compared, so the order of names within one type is not checked.
    window.clickHeader(CatalogueModel::TypeColumn);
    QCOMPARE(window.column(CatalogueModel::TypeColumn), byType);
    window.clickHeader(CatalogueModel::TypeColumn);
    QStringList reversed = byType;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(window.column(CatalogueModel::TypeColumn), reversed);

    // Back to the names: as people read them, then the other way round.
    window.clickHeader(CatalogueModel::PluginColumn);
    QCOMPARE(window.column(CatalogueModel::PluginColumn).first(), "Acme Delay");
    window.clickHeader(CatalogueModel::PluginColumn);
    // A second click on the name column gives the exact reverse of the natural order.
    QCOMPARE(window.column(CatalogueModel::PluginColumn),
             (QStringList{"Synth 10", "Synth 02b", "Synth 2", "synth 1", "Space Designer",
                          "Acme Delay 12", "Acme Delay 3", "Acme Delay"}));
}

void TestPluginList::searchNarrowsOnNameAndMaker_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a name") << "synth"
                            << QStringList{"synth 1", "Synth 2", "Synth 02b", "Synth 10"};
    // Only names holding the digit 1 match, listed in name order.
    QTest::newRow("a number in names")
        << "1" << QStringList{"Acme Delay 12", "synth 1", "Synth 10"};
    QTest::newRow("the maker") << "ACME"
                               << QStringList{"Acme Delay", "Acme Delay 3", "Acme Delay 12"};
    // The maker column's Logic Built-In matches, with letter case ignored.
    QTest::newRow("Logic's own") << "built-in"
                                 << QStringList{"Space Designer", "synth 1", "Synth 2", "Synth 02b",
                                                "Synth 10"};
    // Every row's state reads "Editable": it narrows nothing, so it is not searched.
    QTest::newRow("not the state") << "edit" << QStringList();
}

void TestPluginList::searchNarrowsOnNameAndMaker()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);

    Window window;
    auto *search = window.view->findChild<QLineEdit *>("pluginSearchField");
    QVERIFY(search);
    QTest::keyClicks(search, typed);
    QCOMPARE(window.column(CatalogueModel::PluginColumn), shown);

    // Taking the search back shows the whole list, still by name.
    search->clear();
    // All eight rows return and the first is still Acme Delay, so clearing the search keeps the
    // name sort.
    QCOMPARE(window.column(CatalogueModel::PluginColumn).size(),
             LogicPlugins.size() + AcmePlugins.size());
    QCOMPARE(window.column(CatalogueModel::PluginColumn).first(), "Acme Delay");
}

// QTEST_MAIN builds a full application, which the window needs to show its widgets.
QTEST_MAIN(TestPluginList)
#include "tst_pluginlist.moc"
