/*
 * Wraps libplist's parsing, XML output and copying behind the owning PlistNode, and converts
 * string and array nodes to and from Qt texts. fromBytes passes bytes to libplist only after the
 * shape guard admits them, then drops any tree whose dictionaries repeat a key. The PlistValues
 * helpers read and build string arrays with element order kept.
 */
#include "model/PlistNode.h"

#include "model/PlistShapeGuard.h"
#include "model/PlistTree.h"

PlistNode PlistNode::fromBytes(const QByteArray &bytes, QString *problem)
{
    // When the guard refuses the bytes, libplist never parses them and why holds the reason.
    QString why = PlistShapeGuard::problem(bytes);
    PlistNode root;
    if (why.isEmpty()) {
        plist_t parsed = nullptr;
        // The return value is not checked: a failed parse shows as parsed staying null. The guard
        // has already refused any size above the uint32 maximum, so the cast does not truncate.
        plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &parsed);
        root = PlistNode(parsed);
        if (!root)
            why = QStringLiteral("it is not a property list");
    }
    if (root) {
        // On a duplicated key the tree is dropped, so the caller sees the same empty result as for
        // any other failure.
        if (const auto key = PlistTree::duplicatedKey(root.get())) {
            why = QStringLiteral("it holds the key \"%1\" twice in one dictionary").arg(*key);
            root = PlistNode();
        }
    }
    if (problem)
        *problem = why;
    return root;
}

QByteArray PlistNode::toXml() const
{
    if (!m_node)
        return {};
    char *xml = nullptr;
    uint32_t length = 0;
    // If encoding fails, xml stays null and length 0, which gives empty bytes. The libplist buffer
    // is freed with libplist's own free function once it has been copied.
    plist_to_xml(m_node.get(), &xml, &length);
    QByteArray out(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    return out;
}

PlistNode PlistNode::copy() const
{
    // A deep copy, so the two nodes are freed on their own. Copying an empty node gives an empty
    // node.
    return m_node ? PlistNode(plist_copy(m_node.get())) : PlistNode();
}

namespace PlistValues {

std::optional<QString> stringValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char *value = plist_get_string_ptr(node, &length); // no copy of the text
    // The length comes from libplist rather than from a terminator scan. A string node with no
    // text reads as an empty QString, not a null one.
    return value ? QString::fromUtf8(value, static_cast<qsizetype>(length))
                 : QString(QLatin1String(""));
}

std::optional<QStringList> stringArray(plist_t node, bool *allStrings)
{
    if (allStrings)
        *allStrings = true;
    if (!node || plist_get_node_type(node) != PLIST_ARRAY)
        return std::nullopt;
    QStringList items;
    items.reserve(static_cast<qsizetype>(plist_array_get_size(node)));
    PlistTree::forEachElement(node, [&](plist_t element) {
        auto text = stringValue(element);
        if (!text && allStrings)
            *allStrings = false;
        // A non-string element keeps its place as a null QString, so the indexes still match the
        // array.
        items.append(text ? std::move(*text) : QString());
    });
    return items;
}

PlistNode makeStringArray(const QStringList &items)
{
    PlistNode array(plist_new_array());
    for (const QString &item : items)
        plist_array_append_item(array.get(), plist_new_string(item.toUtf8().constData()));
    return array;
}

} // namespace PlistValues
