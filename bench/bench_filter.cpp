// Typing one character into the plug-in search of a 2,000-row list, up to
// the next painted frame, as a fraction of one 60 Hz frame. The list is the
// window's own: the search field, the natural-order proxy and the table.
#include "BenchUtil.h"
#include "SilentPrompts.h"
#include "editor/EditorSession.h"
#include "model/PluginScanner.h"
#include "ui/ViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
// Names as a large collection has them: a few dozen products, each in many
// versions and variants, so one typed letter keeps a part of the list.
const char *const Stems[] = {
    "Alchemy",      "Retro Synth",  "Sculpture",   "Space Designer", "ChromaVerb",   "Channel EQ",
    "Compressor",   "Tape Delay",   "Phat FX",     "Step FX",        "Vintage EQ",   "Pedalboard",
    "Amp Designer", "Bass Amp",     "Ringshifter", "Stereo Spread",  "Tremolo",      "Chorus",
    "Flanger",      "Exciter",      "Limiter",     "Noise Gate",     "Multipressor", "Sampler",
    "Drum Synth",   "Studio Piano", "Vocoder",     "Auto Filter",    "Bitcrusher",   "Overdrive"};

bool makeHome(const QString &home, int plugins)
{
    const QByteArray order = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                             "<dict><key>ControlSurfaceParameterOrder</key><array>"
                             "<string>1 Volume</string></array></dict></plist>\n";
    const int stems = int(sizeof(Stems) / sizeof(Stems[0]));
    for (int i = 0; i < plugins; ++i) {
        const QString name =
            QStringLiteral("%1 %2").arg(QLatin1String(Stems[i % stems])).arg(i / stems + 1);
        const QString folder =
            i % 2 ? PluginScanner::logicSettingsFolder(home) + QLatin1Char('/') + name
                  : home + QStringLiteral("/Library/Audio/Presets/Maker %1/").arg(i % 40) + name;
        QFile file(folder + QStringLiteral("/CSParameterOrder.plist"));
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(order) < 0)
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    const int plugins = 2000;
    if (!makeHome(home.path(), plugins))
        return 1;

    SilentPrompts prompts;
    ViewController window(home.path(), &prompts, &prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("pluginSearchField"));
    auto *table = window.findChild<QTableView *>(QStringLiteral("pluginTableView"));
    if (!search || !table || table->model()->rowCount() != plugins)
        return 1;
    search->setFocus();

    // Each run starts from the whole list and types the first letter of a
    // search, then the next ones; every keystroke is timed up to the frame.
    const QString typed = QStringLiteral("del");
    std::vector<std::vector<double>> times(typed.size());
    std::vector<double> erasing; // the last letter taken back: the list grows again
    int shown[3] = {};
    for (int run = 0; run < 31; ++run) {
        search->clear();
        QCoreApplication::processEvents();
        for (int i = 0; i < typed.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(search, typed[i].toLatin1());
            QCoreApplication::processEvents(); // layout and paint of the next frame
            times[i].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            shown[i] = table->model()->rowCount();
        }
        search->setText(typed.left(1));
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(search, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        erasing.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double frame = 1000.0 / 60.0;
    for (int i = 0; i < typed.size(); ++i)
        std::fprintf(stderr, "filter \"%s\": %.3f ms, %d of %d rows\n",
                     qPrintable(typed.left(i + 1)), median(times[i]), shown[i], plugins);
    std::fprintf(stderr, "filter erased: %.3f ms, back to %d rows\n", median(erasing), plugins);
    // What the list's natural order costs when the catalogue is filled.
    QSortFilterProxyModel &list = window.session().catalogueView();
    std::vector<double> sorting;
    for (int run = 0; run < 11; ++run) {
        list.sort(-1);
        QElapsedTimer timer;
        timer.start();
        list.sort(0);
        sorting.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::fprintf(stderr, "sorting %d names: %.3f ms\n", plugins, median(sorting));
    // The first letter narrows the most rows: it is the one that could stall.
    printRatio("filter", median(times[0]) / frame, "frame", 0.25);
    return 0;
}
