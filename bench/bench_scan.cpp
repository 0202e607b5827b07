// The plug-in scan against find(1) on the same generated tree: 100,000 files
// in 5,000 folders, 2,000 of them parameter-order files.
#include "BenchUtil.h"
#include "model/PluginScanner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment block of this process, handed to the spawned find as it is.
extern char **environ;

namespace {
void touch(const QByteArray &path)
{
    // Creates an empty file, or leaves an existing one untouched because O_TRUNC is absent. Open
    // errors are ignored.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Two roots x (50 vendor folders + 50 x 49 plug-in folders) = 5,000 folders.
void makeTree(const QString &home)
{
    const QString roots[] = {PluginScanner::logicSettingsFolder(home),
                             PluginScanner::presetsFolder(home)};
    // 2 roots x 50 vendors x 49 plug-ins gives 4,900 leaf folders; only these receive files.
    const int pluginFolders = 2 * 50 * 49;
    const int totalFiles = 100000;
    int made = 0;
    int orderFiles = 0;
    int folderIndex = 0;
    for (const QString &root : roots) {
        for (int v = 0; v < 50; ++v) {
            for (int p = 0; p < 49; ++p, ++folderIndex) {
                const QString folder =
                    QStringLiteral("%1/Vendor %2/Plugin %3").arg(root).arg(v).arg(p);
                QDir().mkpath(folder);
                const QByteArray base = QFile::encodeName(folder) + '/';
                // Spreads the remaining files over the remaining folders so the total comes to
                // exactly 100,000. The first folder gets 100000 / 4900 = 20, and the last folder,
                // with a divisor of 1, gets whatever is left.
                const int filesHere = (totalFiles - made) / (pluginFolders - folderIndex);
                int first = 0;
                // Only the first 2,000 folders get a parameter-order file, and it counts as one of
                // that folder's files. main requires the scan to return exactly these 2,000.
                if (orderFiles < 2000) {
                    touch(base + "CSParameterOrder.plist");
                    ++orderFiles;
                    first = 1;
                }
                for (int f = first; f < filesHere; ++f)
                    touch(base + "Preset " + QByteArray::number(f) + ".pst");
                made += filesHere;
            }
        }
    }
    std::fprintf(stderr, "tree: %d files, %d parameter-order files\n", made, orderFiles);
}

void runFind(const QString &home)
{
    const QByteArray root = QFile::encodeName(home);
    const char *argv[] = {"find", root.constData(), "-name", "CSParameterOrder.plist", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // find's standard output goes to /dev/null, so the baseline times walking and matching the
    // tree, not printing the paths.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char **>(argv), environ) == 0) {
        int status = 0;
        // Waiting for find to exit makes each timed call cover the whole search. If the spawn
        // fails, the call returns at once.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
} // namespace

int main()
{
    QTemporaryDir home;
    makeTree(home.path());
    std::size_t rows = 0;
    const double scan = medianMs(9, [&] { rows = PluginScanner::scanHome(home.path()).size(); });
    const double find = medianMs(9, [&] { runFind(home.path()); });
    std::fprintf(stderr, "scan %.2f ms (%zu rows), find %.2f ms\n", scan, rows, find);
    printRatio("scan", scan / find, "find", 1.5);
    // The exit status also checks the result: the last scan must have returned exactly 2,000 rows.
    return rows == 2000 ? 0 : 1;
}
