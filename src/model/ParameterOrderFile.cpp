/*
 * Reads, checks, stamps and writes the parameter-order property list. read goes through readBytes
 * and then parse. parse turns down empty bytes, bytes that PlistNode::fromBytes refuses, and any
 * root that is not a dictionary. encodeXml refuses a tree larger than the shape guard would read
 * back, and writeXml encodes the tree and then replaces the file through the given writer.
 * stampDistinctEntries reads once, adds the order's distinct entries under VexlanCSUnique and
 * writes the file back. splitEntry and joinEntry convert between an entry text and its number and
 * name.
 */
#include "model/ParameterOrderFile.h"

#include "model/ParameterEntry.h"
#include "model/PlistKeys.h"
#include "model/PlistShapeGuard.h"
#include "model/PlistTree.h"
#include "model/RegularFileReader.h"

#include <QSet>

QByteArray ParameterOrderFile::readBytes(const QString &path, QString *error)
{
    // *error is overwritten on every call, so callers test the error text, not the bytes.
    RegularFileReader::Result file = RegularFileReader().read(path);
    *error = file.error;
    return file.bytes;
}

ParameterOrderFile::ReadResult ParameterOrderFile::read(const QString &path)
{
    QString error;
    const QByteArray bytes = readBytes(path, &error);
    // A read failure returns an empty root along with the reader's error.
    if (!error.isEmpty())
        return {PlistNode(), error};
    return parse(bytes, path);
}

ParameterOrderFile::ReadResult ParameterOrderFile::parse(const QByteArray &bytes,
                                                         const QString &path)
{
    ReadResult result;
    // Empty bytes get their own message here, before the shape guard sees them.
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("%1 is empty").arg(path);
        return result;
    }
    QString problem;
    // fromBytes runs the shape guard, the libplist parse and the duplicate-key check, and problem
    // says which of them refused.
    PlistNode root = PlistNode::fromBytes(bytes, &problem);
    if (!root) {
        result.error = QStringLiteral("%1 cannot be read: %2").arg(path, problem);
        return result;
    }
    // Callers set keys on the root, so any other root type is an error.
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        result.error = QStringLiteral("%1 does not hold a dictionary").arg(path);
        return result;
    }
    result.root = std::move(root);
    return result;
}

QByteArray ParameterOrderFile::encodeXml(const QString &path, const PlistNode &dictionary,
                                         QString *error)
{
    // <plist> stands around the root: one element more than the tree's nodes.
    if (PlistTree::nodeCount(dictionary.get()) + 1 > PlistShapeGuard::MaxNodes) {
        *error = QStringLiteral("%1 is not written: it would hold more than %2 values, more than "
                                "the editor reads back")
                     .arg(path)
                     .arg(PlistShapeGuard::MaxNodes);
        // With MaxNodes at 200,000, a tree of 199,999 nodes passes (199,999 + 1 is not more than
        // the limit), while a tree of 200,000 nodes stops here with no bytes.
        return {};
    }
    // toXml gives empty bytes for an empty node or a failed encoding, and both cases become an
    // error.
    const QByteArray xml = dictionary.toXml();
    *error = xml.isEmpty() ? QStringLiteral("could not encode the property list for %1").arg(path)
                           : QString();
    return xml;
}

QString ParameterOrderFile::writeXml(const QString &path, const PlistNode &dictionary,
                                     const AtomicWriter &writer)
{
    QString error;
    const QByteArray xml = encodeXml(path, dictionary, &error);
    if (!error.isEmpty())
        return error;
    error = writer.write(path, xml);
    return error.isEmpty() ? QString() : QStringLiteral("cannot write %1: %2").arg(path, error);
}

std::optional<QStringList> ParameterOrderFile::stringList(const PlistNode &dictionary,
                                                          const char *key)
{
    // An empty node reads as nullopt, the same as a missing key.
    if (!dictionary)
        return std::nullopt;
    return PlistValues::stringArray(plist_dict_get_item(dictionary.get(), key));
}

ParameterOrderFile::StampResult ParameterOrderFile::stampDistinctEntries(const QString &path,
                                                                         const AtomicWriter &writer)
{
    StampResult result;
    // When the read fails, the result carries only the error: root, order and unique stay empty
    // and written stays false.
    ReadResult file = read(path);
    if (!file.ok()) {
        result.error = file.error;
        return result;
    }
    plist_t orderNode =
        plist_dict_get_item(file.root.get(), PlistKeys::ControlSurfaceParameterOrder);
    bool allStrings = true;
    // allStrings is cleared when any element of the order list is not a string.
    const auto order = PlistValues::stringArray(orderNode, &allStrings);
    const auto existing = stringList(file.root, PlistKeys::VexlanCSUnique);
    // A unique list that is already present and non-empty leaves the file untouched and written
    // false. A present but empty list is stamped again.
    if (existing && !existing->isEmpty()) {
        result.root = std::move(file.root); // stamped once, for good
        result.order = order.value_or(QStringList());
        result.unique = *existing;
        return result;
    }
    // An order list we do not understand is Logic's business: leave the file alone.
    if (orderNode && (!order || !allStrings)) {
        result.error = QStringLiteral("%1: %2 is not a list of texts")
                           .arg(path, QLatin1String(PlistKeys::ControlSurfaceParameterOrder));
        return result;
    }

    // The new list takes copies of the entries' own nodes: no text is
    // re-encoded. (The guard has turned down texts holding a NUL, the one
    // kind plist_copy cannot copy whole.)
    const QStringList entries = order.value_or(QStringList());
    // EmptyEntry always comes first. For example, the order ["-1", "5 Cut", "5 Cut", "7 Res"]
    // gives the unique list ["-1", "5 Cut", "7 Res"].
    PlistNode unique(plist_new_array());
    plist_array_append_item(unique.get(), plist_new_string(PlistFiles::EmptyEntry));
    result.unique = QStringList{QString::fromLatin1(PlistFiles::EmptyEntry)};
    QSet<QString> seen;
    seen.reserve(entries.size());
    qsizetype i = 0;
    // This walks the same nodes that order was read from, and stringArray appends one text per
    // element, so i stays in step with entries.
    PlistTree::forEachElement(orderNode, [&](plist_t node) {
        const QString &entry = entries[i++];
        // Empty markers and repeats are skipped, and each entry keeps the position of its first
        // occurrence.
        if (entry == QLatin1String(PlistFiles::EmptyEntry) || seen.contains(entry))
            return;
        seen.insert(entry);
        result.unique.append(entry);
        plist_array_append_item(unique.get(), plist_copy(node));
    });
    // Setting an existing key replaces its value in place, so key order holds.
    plist_dict_set_item(file.root.get(), PlistKeys::VexlanCSUnique, unique.release());
    // A failed write is recorded in error, but the stamped root is still returned below.
    result.error = writeXml(path, file.root, writer);
    result.written = result.error.isEmpty();
    // Even when the file could not take the stamp, the editor works from the
    // stamped content, so the plug-in's parameters are still offered.
    result.root = std::move(file.root);
    result.order = entries;
    return result;
}

ParameterOrderFile::SplitEntry ParameterOrderFile::splitEntry(const QString &entry)
{
    // Only the first space splits the entry, so a name may hold spaces: "12 Filter Cutoff" gives
    // "12" and "Filter Cutoff". "-1" has no space and reads as the empty pair "0" and "-".
    const qsizetype space = entry.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {ParameterEntry::emptyParamNum(), ParameterEntry::emptyParameter()};
    return {entry.left(space), entry.mid(space + 1)};
}

QString ParameterOrderFile::joinEntry(const QString &paramNum, const QString &parameter)
{
    // An empty name gives "-1" whatever the number, so an empty record survives a round trip: "-1"
    // splits to "0" and "-", which join back to "-1".
    if (parameter == QLatin1String(ParameterEntry::EmptyParameter))
        return QStringLiteral("-1");
    return paramNum + QLatin1Char(' ') + parameter;
}
