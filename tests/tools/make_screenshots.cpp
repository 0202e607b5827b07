// Renders the main window with a demo plug-in loaded, once in each mode, to
// <folder>/screenshot-instrument.png and <folder>/screenshot-effect.png, the
// community library window to <folder>/screenshot-library.png, and the first
// page of the demo plug-in's printed overlay to <folder>/overlay-page1.png
// (the PDF the editor exports, rendered by pdftoppm).
#include "cloud/LibraryListModel.h"
#include "cloud/LoginState.h"
#include "editor/CloudActions.h"
#include "editor/EditorSession.h"
#include "ui/MainWindow.h"
#include "ui/OverlayPrinter.h"
#include "ui/ViewController.h"
#include "support/CloudFixture.h"
#include "support/FakeCloudServer.h"
#include "support/PromptRecorder.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
// Names are numbered in array order from 1: "1 Cutoff", "2 Resonance" and on to "49 Velocity
// Sensitivity".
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

// The JSON list the fake server sends for the library listing: three entries, each with an ID, a
// file location and comments.
QByteArray sharedMappings()
{
    return QByteArrayLiteral(
        "[{\"patchID\": 12, \"fileLocation\": \"lib/12/CSParameterOrder.plist\","
        " \"userComments\": \"Filter and envelopes on the encoders, mixer on the faders.\"},"
        " {\"patchID\": 31, \"fileLocation\": \"lib/31/CSParameterOrder.plist\","
        " \"userComments\": \"Live set: arp and hold on the LED buttons, FX sends on pan.\"},"
        " {\"patchID\": 40, \"fileLocation\": \"lib/40/CSParameterOrder.plist\","
        " \"userComments\": \"Sound design: every oscillator control on pages 2 and 3.\"}]");
}

// The first page of the overlay PDF as a PNG, as a reader would show it.
bool overlayPicture(EditorSession &session, const QString &path)
{
    // The scratch folder and the PDF inside it are removed on return; only the PNG at path
    // outlives this function.
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("overlay.pdf"));
    QFile file(pdf);
    const QByteArray bytes = OverlayPrinter::pdf(session.overlay().sheets());
    // An empty result from the printer counts as failure, as does a short write.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closed before pdftoppm runs, so the whole file is flushed to disk.
    file.close();
    QString stem = path;
    // ".../overlay-page1.png" becomes ".../overlay-page1"; with -singlefile, pdftoppm writes that
    // stem plus ".png", with no page-number suffix.
    stem.chop(4); // pdftoppm adds ".png"
    // Renders only page 1 (-f 1 -l 1) at 80 dots per inch; success needs both a zero exit status
    // and the PNG present at path.
    const int status =
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    const bool ok = status == 0 && QFile::exists(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write (is pdftoppm installed?)",
                qPrintable(path));
    return ok;
}

bool grab(QWidget &window, const QString &path)
{
    // The short wait lets queued events such as layout and repaints from the last model change run
    // before the capture.
    QTest::qWait(50);
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to "docs", relative to the working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    // A fixed demo home, so the pictures come out the same every time.
    QDir home(QDir::tempPath() + QStringLiteral("/corvessa-demo-home"));
    // Cleared first, so files left by an earlier run cannot add plug-ins to the catalogue.
    home.removeRecursively();
    home.mkpath(QStringLiteral("."));
    const QString file = TestFiles::logicPluginFile(home.path(), QStringLiteral("Nebula Synth"));
    TestFiles::write(file, TestFiles::orderPlist(demoOrder()));
    // Two more plug-ins, one under the settings path and one under the presets library, so the
    // catalogue lists more than the demo synth.
    TestFiles::write(TestFiles::logicPluginFile(home.path(), QStringLiteral("Space Echo")),
                     TestFiles::orderPlist({QStringLiteral("1 Time"), QStringLiteral("2 Mix")}));
    TestFiles::write(home.filePath(QStringLiteral(
                         "Library/Audio/Presets/Acme/Acme Compressor/CSParameterOrder.plist")),
                     TestFiles::orderPlist({QStringLiteral("1 Threshold")}));

    PromptRecorder alerts;
    RecordingOpener opener;
    // A community cloud on 127.0.0.1 that knows the demo user and has three
    // mappings of the demo synth.
    FakeCloudServer server;
    // Scripted before listen(), so the first request already finds its answer.
    server.setAnswer("/checkuser.php", FakeCloudServer::Answer::reply("\nOK\n"));
    server.setAnswer("/vx_listplists.php", FakeCloudServer::Answer::reply(sharedMappings()));
    if (!server.listen())
        return 1;
    EditorSession session(home.path(), alerts, opener);
    // The fixture points the cloud client at the fake server; the stored user name and PIN are the
    // credentials the login uses.
    CloudFixture cloudParts(server.baseUrl());
    cloudParts.settings.setValue(QStringLiteral("uName"), QStringLiteral("demo"));
    cloudParts.pins.pin = QStringLiteral("2468");
    CloudActions cloud(cloudParts.client, cloudParts.credentials, session, alerts);
    MainWindow window(session, cloud);
    window.resize(1400, 1000);
    window.show();
    // Login runs through the event loop, so the program waits up to five seconds for it; a failed
    // login is only reported, and the pictures are still taken.
    if (!QTest::qWaitFor([&] { return cloud.loginState().isLoggedIn(); }, 5000))
        std::printf("the demo cloud did not log in\n");
    // Finds the demo synth by name because the order of the catalogue comes from the scan; if no
    // entry matches, nothing is selected.
    for (int row = 0; row < session.catalogue().rowCount(); ++row) {
        if (session.catalogue().entryAt(row)->plugin == QLatin1String("Nebula Synth"))
            session.selectPlugin(row);
    }
    // A parameter row is selected so the pictures show a selection.
    session.selectParameterRow(5);
    bool ok = grab(window, out + QStringLiteral("/screenshot-instrument.png"));
    session.switchMode(PluginMode::InsertEffect);
    // ok stays on the right of &&, so every picture is still attempted after an earlier one
    // failed.
    ok = grab(window, out + QStringLiteral("/screenshot-effect.png")) && ok;

    // The community library for the synth, second entry selected.
    session.switchMode(PluginMode::Instrument);
    // Both the overlay and the library listing are made in instrument mode.
    ok = overlayPicture(session, out + QStringLiteral("/overlay-page1.png")) && ok;
    cloud.listLibrary();
    // The library window is found by its object name and may show only after the listing reply
    // arrives; if it does not appear within five seconds the program exits with 1.
    QWidget *library = window.findChild<QWidget *>(QStringLiteral("cwinDownloadWindow"));
    if (!QTest::qWaitFor([&] { return library && library->isVisible(); }, 5000))
        return 1;
    // Row 1 is the second of the three shared mappings.
    cloud.librarySelection().setCurrentIndex(cloud.library().index(1, 0),
                                             QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    library->resize(640, 380);
    ok = library && grab(*library, out + QStringLiteral("/screenshot-library.png")) && ok;
    // The demo home is removed again; only the pictures in the output folder remain.
    home.removeRecursively();
    return ok ? 0 : 1;
}
