/*
 * Reads and checks parameter-order property lists, writes them back, and converts between their
 * "number name" entry texts and number/name pairs. read goes through readBytes and then parse;
 * each step turns a failure into a message that names the path, so a ReadResult without an error
 * holds a dictionary root. vexlanizePlistFile builds on read, stringList and uniqueEntries to add
 * the VexlanCSUnique list once. It then saves the whole dictionary through writeXml and an
 * AtomicWriter.
 */
#include "mapping/ParameterOrderFile.h"

#include "mapping/ParameterEntry.h"
#include "mapping/PlistKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

QByteArray ParameterOrderFile::readBytes(const QString &path, QString *error)
{
    QFile file(path);
    // The folder check comes before open, so a folder gets its own message rather than open's
    // error text.
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("%1 is a folder, not a file").arg(path);
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    const QByteArray bytes = file.readAll();
    // readAll can fail partway; a partial read is reported as an error, not returned.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    // Callers judge success by an empty error, so a stale text must not remain.
    error->clear();
    return bytes;
}

ParameterOrderFile::ReadResult ParameterOrderFile::read(const QString &path)
{
    QString error;
    const QByteArray bytes = readBytes(path, &error);
    if (!error.isEmpty())
        return {PlistNode(), error};
    return parse(bytes, path);
}

ParameterOrderFile::ReadResult ParameterOrderFile::parse(const QByteArray &bytes,
                                                         const QString &path)
{
    ReadResult result;
    // An empty file gets its own message before any parse is tried.
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("%1 is empty").arg(path);
        return result;
    }
    PlistNode root = PlistNode::fromBytes(bytes);
    if (!root) {
        result.error = QStringLiteral("%1 is not a property list").arg(path);
        return result;
    }
    // Every key lookup on the root assumes a dictionary, so any other top-level value is refused
    // here.
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        result.error = QStringLiteral("%1 does not hold a dictionary").arg(path);
        return result;
    }
    result.root = std::move(root);
    return result;
}

QString ParameterOrderFile::writeXml(const QString &path, const PlistNode &dictionary,
                                     const AtomicWriter &writer)
{
    const QByteArray xml = dictionary.toXml();
    // Empty XML means encoding failed; nothing is written, and the file on disk stays as it was.
    if (xml.isEmpty())
        return QStringLiteral("could not encode the property list for %1").arg(path);
    const QString error = writer.write(path, xml);
    return error.isEmpty() ? QString() : QStringLiteral("cannot write %1: %2").arg(path, error);
}

std::optional<QStringList> ParameterOrderFile::stringList(const PlistNode &dictionary,
                                                          const char *key)
{
    // An empty node, as after a failed read, reads as a missing list.
    if (!dictionary)
        return std::nullopt;
    return PlistValues::stringArray(plist_dict_get_item(dictionary.get(), key));
}

QStringList ParameterOrderFile::uniqueEntries(const QStringList &order)
{
    // The empty entry comes first, and then each other entry once, in order of first appearance.
    // Example: order [A, empty, A, B] gives [empty, A, B].
    QStringList unique{QString::fromLatin1(PlistFiles::EmptyEntry)};
    QSet<QString> seen;
    seen.reserve(order.size());
    for (const QString &entry : order) {
        if (entry == QLatin1String(PlistFiles::EmptyEntry) || seen.contains(entry))
            continue;
        seen.insert(entry);
        unique.append(entry);
    }
    return unique;
}

ParameterOrderFile::StampResult ParameterOrderFile::vexlanizePlistFile(const QString &path)
{
    StampResult result;
    ReadResult file = read(path);
    // An unreadable file passes its error on and is left untouched.
    if (!file.ok()) {
        result.error = file.error;
        return result;
    }
    const auto existing = stringList(file.root, PlistKeys::VexlanCSUnique);
    // A file that already has a non-empty unique list returns with no error and written false.
    if (existing && !existing->isEmpty())
        return result; // stamped once, for good

    QStringList order;
    // Without an order key, order stays empty and the unique list holds only the empty entry.
    if (plist_t node = plist_dict_get_item(file.root.get(), PlistKeys::ControlSurfaceParameterOrder)) {
        bool allStrings = true;
        const auto list = PlistValues::stringArray(node, &allStrings);
        // An order list we do not understand is Logic's business: leave the file alone.
        if (!list || !allStrings) {
            result.error = QStringLiteral("%1: %2 is not a list of texts")
                               .arg(path, QLatin1String(PlistKeys::ControlSurfaceParameterOrder));
            return result;
        }
        order = *list;
    }

    // Setting an existing key replaces its value in place, so key order holds.
    plist_dict_set_item(file.root.get(), PlistKeys::VexlanCSUnique,
                        PlistValues::makeStringArray(uniqueEntries(order)).release());
    result.error = writeXml(path, file.root);
    // written is true only when the new file actually replaced the old one.
    result.written = result.error.isEmpty();
    return result;
}

ParameterOrderFile::SplitEntry ParameterOrderFile::splitEntry(const QString &entry)
{
    // The split is at the first space only: "12 Filter Cutoff" gives "12" and "Filter Cutoff". A
    // text with no space gives the empty number and the empty name.
    const qsizetype space = entry.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {QString::fromLatin1(ParameterEntry::EmptyParamNum),
                QString::fromLatin1(ParameterEntry::EmptyParameter)};
    return {entry.left(space), entry.mid(space + 1)};
}

QString ParameterOrderFile::joinEntry(const QString &paramNum, const QString &parameter)
{
    // A slot with the empty name joins to the file's empty entry whatever its number, which
    // mirrors splitEntry's handling of entries without a space.
    if (parameter == QLatin1String(ParameterEntry::EmptyParameter))
        return QString::fromLatin1(PlistFiles::EmptyEntry);
    return paramNum + QLatin1Char(' ') + parameter;
}
