#include "model/PluginScanner.h"

#include "model/PlistKeys.h"

#include <QFile>

#include <fts.h>

#include <cstring>

namespace {
const QString LogicBuiltIn = QStringLiteral("Logic Built-In");
const QString PlugInSettings = QStringLiteral("Plug-In Settings");

QString lastComponent(const QString &path, qsizetype end)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}
} // namespace

QString PluginScanner::logicSettingsFolder(const QString &home)
{
    return home + QStringLiteral("/Music/Audio Music Apps/Plug-In Settings");
}

QString PluginScanner::presetsFolder(const QString &home)
{
    return home + QStringLiteral("/Library/Audio/Presets");
}

QVector<PluginEntry> PluginScanner::scanHome(const QString &home)
{
    QVector<PluginEntry> rows;
    checkFiles(logicSettingsFolder(home), rows);
    checkFiles(presetsFolder(home), rows);
    return rows;
}

PluginEntry PluginScanner::entryForPath(const QString &path)
{
    // Plugin is the parent folder's name, Type the name of the one above it.
    const qsizetype fileSlash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype parentSlash = fileSlash > 0 ? path.lastIndexOf(QLatin1Char('/'), fileSlash - 1) : -1;
    PluginEntry entry;
    entry.fileLocation = path;
    entry.plugin = fileSlash > 0 ? lastComponent(path, fileSlash) : QString();
    const QString upper = parentSlash > 0 ? lastComponent(path, parentSlash) : QString();
    entry.type = upper == PlugInSettings ? LogicBuiltIn : upper;
    return entry;
}

void PluginScanner::checkFiles(const QString &folder, QVector<PluginEntry> &rows)
{
    QByteArray root = QFile::encodeName(folder);
    char *roots[] = {root.data(), nullptr};
    // FTS_PHYSICAL never follows a symlinked folder inside the tree, while
    // FTS_COMFOLLOW lets the settings folder itself be a link (a library moved
    // to another drive); FTS_NOSTAT spares a stat per file, which is what keeps
    // the walk as quick as find(1).
    FTS *walk = fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOSTAT | FTS_NOCHDIR, nullptr);
    if (!walk)
        return;
    while (FTSENT *item = fts_read(walk)) {
        switch (item->fts_info) {
        case FTS_D:   // folders are walked, never listed
        case FTS_DP:
        case FTS_DC:
        case FTS_DNR: // unreadable folder: skip it, go on
        case FTS_ERR:
        case FTS_NS:  // cannot tell whether it is a folder
        case FTS_DOT:
            continue;
        default:
            break;
        }
        if (std::strcmp(item->fts_name, PlistFiles::ParameterOrderFileName) != 0)
            continue;
        rows.append(entryForPath(QFile::decodeName(item->fts_path)));
    }
    fts_close(walk);
}
