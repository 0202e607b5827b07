// Start-up: from starting the editor's process to its first shown window,
// with 2,000 plug-ins in the two settings folders, against a bare Qt program
// showing an empty window of the same size on the same platform.
#include "BenchUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// 24 numbered entries that name the plug-in number, so each of the 2,000 files differs.
QByteArray orderFile(int plugin)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                     "<dict>\n\t<key>ControlSurfaceParameterOrder</key>\n\t<array>\n";
    for (int i = 1; i <= 24; ++i)
        xml += "\t\t<string>" + QByteArray::number(i) + " Parameter " + QByteArray::number(i) +
               " of " + QByteArray::number(plugin) + "</string>\n";
    return xml + "\t</array>\n</dict>\n</plist>\n";
}

bool makeHome(const QString &home, int plugins)
{
    for (int i = 0; i < plugins; ++i) {
        // Half in Logic's folder, half under makers in the presets folder.
        const QString folder =
            i % 2 ? home +
                        QStringLiteral("/Music/Audio Music Apps/Plug-In Settings/Plug-in %1").arg(i)
                  : home + QStringLiteral("/Library/Audio/Presets/Maker %1/Plug-in %2")
                               .arg(i % 40)
                               .arg(i);
        if (!QDir().mkpath(folder))
            return false;
        QFile file(folder + QStringLiteral("/CSParameterOrder.plist"));
        // Any mkpath, open or write error makes main exit with 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(orderFile(i)) < 0)
            return false;
    }
    return true;
}

// Time from starting `program` until it reports its first shown window.
double timeToFirstWindow(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    QElapsedTimer timer;
    timer.start();
    process.start();
    // Waits until the child prints a whole line or exits. Each wait gives up after 10 s, and the
    // loop then checks again.
    while (process.state() != QProcess::NotRunning && !process.canReadLine())
        process.waitForReadyRead(10000);
    // The clock stops at the first readable line, which FirstPaint prints just after the first
    // paint and before the process exits.
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // A process that ends without printing "shown" returns -1, which makes main abort.
    const bool shown = process.readLine().startsWith("shown");
    process.waitForFinished(10000);
    if (!shown) {
        std::fprintf(stderr, "%s did not show a window: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    return ms;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid() || !makeHome(home.path(), 2000))
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME points at the generated tree, so a scan rooted at the home path finds the 2,000
    // plug-ins.
    env.insert(QStringLiteral("HOME"), home.path());
    // Without a display or a chosen platform, both programs run on the offscreen platform.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) &&
        !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString dir = QCoreApplication::applicationDirPath();
    // Both programs are expected in the same folder as this one.
    const QString editor = dir + QStringLiteral("/startup_editor");
    const QString bare = dir + QStringLiteral("/startup_bare");

    // Alternate the two so both see the same machine; one warm-up run each.
    std::vector<double> editorRuns, bareRuns;
    // 16 pairs run in total. Pair 0 is the warm-up and is dropped, leaving 15 runs of each, whose
    // median is index 7.
    for (int i = 0; i <= 15; ++i) {
        const double e = timeToFirstWindow(editor, env);
        const double b = timeToFirstWindow(bare, env);
        if (e < 0 || b < 0)
            return 1;
        if (i > 0) {
            editorRuns.push_back(e);
            bareRuns.push_back(b);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double editorMs = median(editorRuns);
    const double bareMs = median(bareRuns);
    std::fprintf(stderr, "startup %.1f ms with 2,000 plug-ins, bare window %.1f ms (%s)\n",
                 editorMs, bareMs,
                 qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))));
    // For example, 300 ms against 240 ms gives 1.25, within the goal of 1.5.
    printRatio("startup", editorMs / bareMs, "bare window", 1.5);
    return 0;
}
