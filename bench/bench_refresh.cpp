// One panel refresh of a 100-page instrument mapping, chart text and the
// window's labels included, as a fraction of one 60 Hz frame.
#include "BenchUtil.h"
#include "app/EditorSession.h"
#include "app/ViewController.h"
#include "catalogue/PluginScanner.h"
#include "panel/AlertSink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
class SilentAlerts : public AlertSink
{
public:
    void alertUser(const QString &, const QString &) override {}
    bool confirmDiscard(const QString &, const QString &) override { return true; }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    const QString folder = PluginScanner::logicSettingsFolder(home.path()) + QStringLiteral("/Big Synth");
    QDir().mkpath(folder);
    const int slotTotal = 12 * 100 + 25;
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

    SilentAlerts alerts;
    ViewController window(home.path(), &alerts);
    window.show();
    EditorSession &session = window.session();
    session.selectPlugin(0);
    if (session.state().pageCount != 100 || session.state().pluginMode != 1)
        return 1;

    int page = 1;
    const double refresh = medianMs(101, [&] {
        page = page % 100 + 1;
        session.populateKnobLabels(page);
    });
    const double frame = 1000.0 / 60.0;
    std::fprintf(stderr, "refresh %.3f ms, chart %lld characters\n", refresh,
                 static_cast<long long>(session.state().chartHtml.size()));
    printRatio("refresh", refresh / frame, "frame", 0.05);
    return 0;
}
