// Starts save_loop on a parameter-order file again and again and kills it at
// a random moment of its saving, then checks that the live file and both
// backups each read as one whole mapping. Last of all one save of our own
// must clear the temporary files the kills left behind. Prints
//   soak: <kills> kills, <corrupt> corrupt
// and fails when anything was corrupt or left over.
//
//   soak_kills <save_loop> [kills, default 1000] [seed]
#include "model/AtomicWriter.h"
#include "model/MappingStore.h"
#include "model/ParameterOrderFile.h"
#include "model/PlistKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {
const QByteArray Initial = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>LogicOwnKey</key>\n\t<data>AAECAw==</data>\n"
                           "\t<key>ControlSurfaceParameterOrder</key>\n"
                           "\t<array>\n\t\t<string>1 Volume</string>\n\t</array>\n"
                           "</dict>\n</plist>\n";

// The mapping a file holds, when it is one save_loop writes or the file it
// started from; empty otherwise.
QString wholeMapping(const QString &path)
{
    const auto file = ParameterOrderFile::read(path);
    if (!file.ok())
        return {};
    const QStringList order =
        ParameterOrderFile::stringList(file.root, PlistKeys::ControlSurfaceParameterOrder)
            .value_or(QStringList());
    if (order == QStringList{QStringLiteral("1 Volume")})
        return QStringLiteral("initial");
    for (const QString &entry : {QStringLiteral("1 Alpha"), QStringLiteral("2 Beta")}) {
        if (order.size() == 37 && order.count(entry) == 37 &&
            ParameterOrderFile::stringList(file.root, PlistKeys::VexlanCSMode) ==
                QStringList{QStringLiteral("1")})
            return entry;
    }
    return {};
}

QStringList filesOf(const QString &live)
{
    return {live, MappingStore::backupPath(live, MappingStore::Backup::Previous),
            MappingStore::backupPath(live, MappingStore::Backup::Original)};
}

QStringList temporaryFiles(const QString &folder, const QString &live)
{
    const QStringList ours = filesOf(live);
    QStringList others;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!ours.contains(entry.absoluteFilePath()))
            others.append(entry.fileName());
    }
    return others;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: soak_kills <save_loop> [kills] [seed]\n");
        return 2;
    }
    const int rounds = args.size() > 2 ? args[2].toInt() : 1000;
    const unsigned seed = args.size() > 3 ? args[3].toUInt() : std::random_device()();
    std::mt19937 random(seed);
    // save_loop saves in a millisecond or two: a kill within 20 ms lands
    // anywhere in a save.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);

    QTemporaryDir dir;
    const QString live = QDir(dir.path()).filePath(QStringLiteral("CSParameterOrder.plist"));
    QFile start(live);
    if (!start.open(QIODevice::WriteOnly) || start.write(Initial) != Initial.size())
        return 2;
    start.close();
    std::printf("soak: seed %u, %d kills of %s\n", seed, rounds, qPrintable(args[1]));
    std::fflush(stdout);

    int kills = 0;
    int corrupt = 0;
    QSet<QString> leftBehind;
    for (int round = 0; round < rounds; ++round) {
        QProcess saver;
        saver.start(args[1], {live});
        // The first save is on disk once it says so; from then on it saves
        // without pause.
        if (!saver.waitForStarted() || !saver.waitForReadyRead(30000)) {
            std::fprintf(stderr, "soak: save_loop did not start saving: %s\n",
                         saver.readAllStandardError().constData());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        if (saver.state() != QProcess::Running) {
            std::fprintf(stderr, "soak: save_loop stopped by itself: %s\n",
                         saver.readAllStandardError().constData());
            return 1;
        }
        saver.kill();
        saver.waitForFinished();
        ++kills;

        for (const auto backup : {MappingStore::Backup::Previous, MappingStore::Backup::Original}) {
            const QString path = MappingStore::backupPath(live, backup);
            if (wholeMapping(path).isEmpty()) {
                ++corrupt;
                std::fprintf(stderr, "soak: kill %d left %s torn\n", kills, qPrintable(path));
            }
        }
        if (wholeMapping(live).isEmpty()) {
            ++corrupt;
            std::fprintf(stderr, "soak: kill %d left %s torn\n", kills, qPrintable(live));
        }
        for (const QString &name : temporaryFiles(dir.path(), live))
            leftBehind.insert(name);
    }

    // A save that completes clears whatever the kills left beside the file.
    Mapping mapping{PluginMode::Instrument, QVector<ParameterEntry>(37), 1};
    const MappingStore::Result saved = MappingStore::save(live, mapping);
    const QStringList ourFiles = filesOf(live);
    // Names a person might give a copy are kept on purpose.
    QStringList remaining;
    QStringList kept;
    for (const QString &name : temporaryFiles(dir.path(), live)) {
        const bool ours = std::any_of(ourFiles.begin(), ourFiles.end(), [&](const QString &file) {
            return AtomicWriter::isLeftoverOf(QFileInfo(file).fileName(), name);
        });
        (ours ? remaining : kept).append(name);
    }
    std::printf("soak: %d temporary files seen beside the file after kills; after one more "
                "save, left: %s; kept for their names: %s\n",
                int(leftBehind.size()),
                remaining.isEmpty() ? "none" : qPrintable(remaining.join(QLatin1Char(' '))),
                kept.isEmpty() ? "none" : qPrintable(kept.join(QLatin1Char(' '))));
    std::printf("soak: %d kills, %d corrupt\n", kills, corrupt);
    if (!saved.ok())
        std::fprintf(stderr, "soak: the last save failed: %s\n", qPrintable(saved.error));
    return corrupt == 0 && saved.ok() && remaining.isEmpty() ? 0 : 1;
}
