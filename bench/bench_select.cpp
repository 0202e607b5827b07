// Picking a plug-in whose file holds 2,000 entries (stamp, read, layout,
// panel refresh) against libplist alone reading and writing the same file.
#include "BenchUtil.h"
#include "SilentPrompts.h"
#include "editor/EditorSession.h"
#include "model/PluginScanner.h"

#include <plist/plist.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
// Builds an XML order file with `entries` strings. Each tenth one (i = 9, 19, ...) is -1 and the
// rest look like "0 Parameter Number 0". A Version integer follows the array.
QByteArray orderFile(int entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                     "<dict>\n\t<key>ControlSurfaceParameterOrder</key>\n\t<array>\n";
    for (int i = 0; i < entries; ++i) {
        if (i % 10 == 9)
            xml += "\t\t<string>-1</string>\n";
        else
            xml += "\t\t<string>" + QByteArray::number(i) + " Parameter Number " +
                   QByteArray::number(i) + "</string>\n";
    }
    xml += "\t</array>\n\t<key>Version</key>\n\t<integer>3</integer>\n</dict>\n</plist>\n";
    return xml;
}

// Truncates and rewrites the file from the start. Open and write failures are ignored.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Median of `runs` timings of `work`, each after an untimed `reset`.
template <typename Reset, typename Work> double medianWithReset(int runs, Reset reset, Work work)
{
    std::vector<double> times;
    // Loops runs + 1 times so that `runs` timings remain. reset runs before every pass, the
    // warm-up included, and always outside the timer.
    for (int i = 0; i <= runs; ++i) {
        reset();
        QElapsedTimer timer;
        timer.start();
        work();
        if (i > 0) // the first run warms up
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // For 15 runs the sorted times give index 7, the exact middle.
    return times[times.size() / 2];
}

void libplistReadWrite(const QByteArray &path, bool durable = false)
{
    // The whole file is read with stdio in 64 KiB chunks. If the file cannot be opened, the call
    // ends without writing anything.
    FILE *in = std::fopen(path.constData(), "rb");
    if (!in)
        return;
    QByteArray bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(got));
    std::fclose(in);
    plist_t root = nullptr;
    // libplist parses the bytes into a tree, which is then serialised back out as XML.
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // QSaveFile writes to a temporary file, and commit() replaces the target only once every byte
    // is written. The other branch truncates the file and overwrites it in place.
    if (durable) {
        QSaveFile out(QFile::decodeName(path));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(xml, length);
            out.commit();
        }
    } else if (FILE *out = std::fopen(path.constData(), "wb")) {
        std::fwrite(xml, 1, length, out);
        std::fclose(out);
    }
    // Both the XML buffer and the tree belong to libplist and are released through its own free
    // functions.
    plist_to_xml_free(xml);
    plist_free(root);
}
} // namespace

int main()
{
    QTemporaryDir home;
    const QString folder =
        PluginScanner::logicSettingsFolder(home.path()) + QStringLiteral("/Big Synth");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/CSParameterOrder.plist");
    const QByteArray original = orderFile(2000);
    writeBytes(path, original);

    SilentPrompts prompts;
    // The session runs without a window. Scanning and selecting row 0 picks the single Big Synth
    // folder made above.
    EditorSession session(home.path(), prompts, prompts);
    session.scanPlugins();
    session.selectPlugin(0);
    // Each timed pick starts from the original, unstamped bytes, because picking a plug-in changes
    // its file.
    const auto restore = [&] { writeBytes(path, original); };

    const double select = medianWithReset(15, restore, [&] { session.pickSelectedPlugin(); });
    const QByteArray nativePath = QFile::encodeName(path);
    const double baseline = medianWithReset(15, restore, [&] { libplistReadWrite(nativePath); });
    // The slot and row counts come from the last pick and are printed as a sanity check beside the
    // times.
    std::fprintf(stderr, "select %.2f ms (%d slots, %lld rows), libplist read+write %.2f ms\n",
                 select, static_cast<int>(session.document().slotList().size()),
                 static_cast<long long>(session.parameters().rowCount()), baseline);
    // Picking may take at most twice as long as libplist's plain read and write.
    printRatio("select", select / baseline, "libplist", 2);

    // The same baseline, but writing as durably as the editor must: a
    // temporary file, synced, then renamed over the old one.
    const double durable =
        medianWithReset(15, restore, [&] { libplistReadWrite(nativePath, true); });
    std::fprintf(stderr, "libplist read+write through QSaveFile %.2f ms\n", durable);
    printRatio("select-durable", select / durable, "libplist+savefile", 2);

    // Picking it again: the file is stamped already, so nothing is written;
    // libplist reads and writes that same, stamped file.
    session.pickSelectedPlugin();
    QFile stampedFile(path);
    const QByteArray stamped =
        stampedFile.open(QIODevice::ReadOnly) ? stampedFile.readAll() : QByteArray();
    const auto restoreStamped = [&] { writeBytes(path, stamped); };
    const double again = medianWithReset(15, restoreStamped, [&] { session.pickSelectedPlugin(); });
    const double stampedBaseline =
        medianWithReset(15, restoreStamped, [&] { libplistReadWrite(nativePath); });
    std::fprintf(stderr, "select of a stamped file %.2f ms, libplist read+write %.2f ms\n", again,
                 stampedBaseline);
    printRatio("select-stamped", again / stampedBaseline, "libplist", 2);
    // The exit status is 0 only if the picked document holds at least 2,000 slots.
    return session.document().slotList().size() >= 2000 ? 0 : 1;
}
