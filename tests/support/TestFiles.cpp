/*
 * Builds folder trees and property-list files for tests below a given home folder. write() creates
 * any missing parent folders and then truncates the file. orderPlist() assembles the XML from an
 * order array plus optional unique and mode arrays, escaping every item. The plug-in helpers put
 * those files where the scan looks, so writeTwoPlugins() leaves one plug-in under the settings
 * path and one under the presets library.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestFiles {

bool makeDir(const QString &path)
{
    return QDir().mkpath(path);
}

bool write(const QString &path, const QByteArray &bytes)
{
    if (!makeDir(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure; an empty array writes zero bytes and succeeds.
    return file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString xmlEscaped(const QString &text)
{
    // Escapes &, <, > and the double quote, so "A&B" is stored as "A&amp;B" inside a string
    // element.
    return text.toHtmlEscaped();
}

static QString arrayXml(const QStringList &items)
{
    QString xml = QStringLiteral("\t<array>\n");
    for (const QString &item : items)
        xml += QStringLiteral("\t\t<string>%1</string>\n").arg(xmlEscaped(item));
    return xml + QStringLiteral("\t</array>\n");
}

QByteArray orderPlist(const QStringList &order, const QStringList *unique, const QStringList *mode)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n<dict>\n");
    xml += QStringLiteral("\t<key>ControlSurfaceParameterOrder</key>\n") + arrayXml(order);
    // A null pointer leaves the key out, whereas an empty list still writes an empty array under
    // it.
    if (unique)
        xml += QStringLiteral("\t<key>VexlanCSUnique</key>\n") + arrayXml(*unique);
    if (mode)
        xml += QStringLiteral("\t<key>VexlanCSMode</key>\n") + arrayXml(*mode);
    xml += QStringLiteral("</dict>\n</plist>\n");
    return xml.toUtf8();
}

QString fixture(const QString &name)
{
    // MAPPER_TEST_FIXTURES has to be a string literal macro, since it is joined to "/" at compile
    // time.
    return QStringLiteral(MAPPER_TEST_FIXTURES "/") + name;
}

} // namespace TestFiles

namespace TestFiles {
QString logicPluginFile(const QString &home, const QString &plugin)
{
    return home + QStringLiteral("/Music/Audio Music Apps/Plug-In Settings/") + plugin +
           QStringLiteral("/CSParameterOrder.plist");
}
} // namespace TestFiles

namespace TestFiles {
QStringList numberedEntries(const QString &stem, int count)
{
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries << QStringLiteral("%1 %2 %1").arg(i).arg(stem);
    return entries;
}

void writeTwoPlugins(const QString &home)
{
    QStringList synth = numberedEntries(QStringLiteral("Param"), 40);
    // Giving the first entry a volume name is what makes the synth an instrument; its 40 entries
    // span two pages.
    synth[0] = QStringLiteral("1 Master Volume");
    write(logicPluginFile(home, QStringLiteral("Synth One")), orderPlist(synth));
    write(home + QStringLiteral("/Library/Audio/Presets/Acme/Acme Delay/CSParameterOrder.plist"),
          orderPlist(
              {QStringLiteral("1 Time"), QStringLiteral("2 Feedback"), QStringLiteral("3 Mix")}));
}
} // namespace TestFiles
