// One panel refresh of a 100-page instrument mapping, the window's labels
// included, as a fraction of one 60 Hz frame. (The chart is built only when
// it is exported; its cost is printed beside.)
#include "BenchUtil.h"
#include "SilentPrompts.h"
#include "editor/EditorSession.h"
#include "model/PluginScanner.h"
#include "ui/ViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    const QString folder =
        PluginScanner::logicSettingsFolder(home.path()) + QStringLiteral("/Big Synth");
    QDir().mkpath(folder);
    // This makes 1,225 entries; the check below needs the editor to lay them out as exactly 100
    // pages in instrument mode.
    const int slotTotal = 12 * 100 + 25;
    // The mode key is written as 1. The run is abandoned below unless the loaded document then
    // reports instrument mode.
    QByteArray xml = "<plist version=\"1.0\"><dict><key>VexlanCSMode</key><array><string>1"
                     "</string></array><key>ControlSurfaceParameterOrder</key><array>";
    for (int i = 0; i < slotTotal; ++i)
        xml += "<string>" + QByteArray::number(i) + " Volume &amp; Parameter " +
               QByteArray::number(i) + "</string>";
    xml += "</array></dict></plist>";
    QFile file(folder + QStringLiteral("/CSParameterOrder.plist"));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return 1;
    file.close();

    SilentPrompts prompts;
    ViewController window(home.path(), &prompts, &prompts);
    window.show();
    EditorSession &session = window.session();
    // This selects row 0, the only plug-in folder made above. If either check fails, main exits
    // with 1 instead of timing a different layout.
    session.selectPlugin(0);
    if (session.document().pageCount() != 100 ||
        session.document().mode() != PluginMode::Instrument)
        return 1;

    int page = 1;
    const double refresh = medianMs(101, [&] {
        // Every timed call changes the page: from page 1 it goes to 1 % 100 + 1 = 2, and from 100
        // it goes to 100 % 100 + 1 = 1.
        page = page % 100 + 1;
        session.showPage(page);
    });
    qsizetype chartSize = 0;
    // chartSize keeps the length of the last built chart, which is printed beside its time.
    const double chart = medianMs(21, [&] { chartSize = session.chartHtml().size(); });
    const double frame = 1000.0 / 60.0;
    std::fprintf(stderr, "refresh %.3f ms; chart %.3f ms, %lld characters\n", refresh, chart,
                 static_cast<long long>(chartSize));
    // A goal of 0.05 frame allows about 0.83 ms of the 16.67 ms frame.
    printRatio("refresh", refresh / frame, "frame", 0.05);
    return 0;
}
