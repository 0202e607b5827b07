// Renders the main window with a demo plug-in loaded, once in each mode, to
// <folder>/screenshot-instrument.png and <folder>/screenshot-effect.png.
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "ui/MainWindow.h"
#include "ui/ViewController.h"
#include "support/CloudFixture.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
QStringList demoOrder()
{
    const char *names[] = {
        "Cutoff", "Resonance", "Drive", "Env Amount", "Attack", "Decay", "Sustain", "Release",
        "Osc 1 Wave", "Osc 2 Wave", "Glide", "Unison", "Osc 1 Level", "Osc 2 Level",
        "Noise Level", "Sub Level", "Filter Key Track", "LFO Rate", "LFO Depth", "Chorus Mix",
        "Master Volume", "Osc 1 Pan", "Osc 2 Pan", "Sub Pan", "Noise Pan", "Delay Pan",
        "Reverb Pan", "Chorus Pan", "Width", "Mono", "Legato", "Arp On", "Hold", "Sync",
        "Retrigger", "Bypass FX", "Limiter", "Delay Time", "Delay Feedback", "Delay Mix",
        "Reverb Size", "Reverb Damping", "Reverb Mix", "Phaser Rate", "Phaser Depth",
        "Bit Crush", "Sample Rate Reduction", "Output Gain", "Velocity Sensitivity"};
    QStringList order;
    int number = 1;
    for (const char *name : names)
        order << QStringLiteral("%1 %2").arg(number++).arg(QLatin1String(name));
    return order;
}

bool grab(QWidget &window, const QString &path)
{
    QTest::qWait(50);
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    // A fixed demo home, so the pictures come out the same every time.
    QDir home(QDir::tempPath() + QStringLiteral("/corvessa-demo-home"));
    home.removeRecursively();
    home.mkpath(QStringLiteral("."));
    const QString file = TestFiles::logicPluginFile(home.path(), QStringLiteral("Nebula Synth"));
    TestFiles::write(file, TestFiles::orderPlist(demoOrder()));
    TestFiles::write(TestFiles::logicPluginFile(home.path(), QStringLiteral("Space Echo")),
                     TestFiles::orderPlist({QStringLiteral("1 Time"), QStringLiteral("2 Mix")}));
    TestFiles::write(home.filePath(QStringLiteral(
                         "Library/Audio/Presets/Acme/Acme Compressor/CSParameterOrder.plist")),
                     TestFiles::orderPlist({QStringLiteral("1 Threshold")}));

    PromptRecorder alerts;
    RecordingOpener opener;
    EditorSession session(home.path(), alerts, opener);
    // Nothing answers on this port: the window shows nobody logged in.
    CloudFixture cloudParts(QStringLiteral("http://127.0.0.1:9/"));
    CloudActions cloud(cloudParts.client, cloudParts.credentials, session, alerts);
    MainWindow window(session, cloud);
    window.resize(1400, 1000);
    window.show();
    for (int row = 0; row < session.catalogue().rowCount(); ++row) {
        if (session.catalogue().entryAt(row)->plugin == QLatin1String("Nebula Synth"))
            session.selectPlugin(row);
    }
    session.selectParameterRow(5);
    bool ok = grab(window, out + QStringLiteral("/screenshot-instrument.png"));
    session.switchMode(PluginMode::InsertEffect);
    ok = grab(window, out + QStringLiteral("/screenshot-effect.png")) && ok;
    home.removeRecursively();
    return ok ? 0 : 1;
}
