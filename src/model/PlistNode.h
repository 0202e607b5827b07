#pragma once

#include <plist/plist.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Owns one libplist tree and frees it exactly once.
class PlistNode
{
public:
    PlistNode() = default;
    explicit PlistNode(plist_t node) : m_node(node, &plist_free) {}

    plist_t get() const { return m_node.get(); }
    plist_t release() { return m_node.release(); }
    explicit operator bool() const { return m_node != nullptr; }

    // Parses XML or binary property-list bytes; empty on failure, and then
    // `problem` says why ("it holds the key ... twice").
    static PlistNode fromBytes(const QByteArray &bytes, QString *problem = nullptr);
    QByteArray toXml() const;
    PlistNode copy() const;

private:
    std::unique_ptr<void, void (*)(plist_t)> m_node{nullptr, &plist_free};
};

namespace PlistValues {
// The text of a string node; nullopt for any other node type.
std::optional<QString> stringValue(plist_t node);
// Every element of an array node as text, or nullopt when the node is not an
// array. An element that is not a string reads as a null QString and clears
// `allStrings`.
std::optional<QStringList> stringArray(plist_t node, bool *allStrings = nullptr);
PlistNode makeStringArray(const QStringList &items);
} // namespace PlistValues
