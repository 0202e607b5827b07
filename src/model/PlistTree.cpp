/*
 * Walks whole libplist trees with an explicit stack instead of recursion, so a deep tree cannot
 * exhaust the call stack. nodeCount and duplicatedKey are both built on this walk. walk pops a
 * container, hands each element or each key and value to the callbacks, and pushes nested
 * containers to visit later. The order is therefore container by container, not document order.
 */
#include "model/PlistTree.h"

#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace PlistTree {

namespace {
bool isContainer(plist_t node)
{
    const plist_type type = plist_get_node_type(node);
    return type == PLIST_ARRAY || type == PLIST_DICT;
}

// Calls `onKey(key)` for each key of each dictionary (a dictionary's keys one
// after the other, `onDictionary()` before them) and `onValue(node)` for every
// value below the root; stops when a callback returns false.
template <class OnDictionary, class OnKey, class OnValue>
bool walk(plist_t root, OnDictionary onDictionary, OnKey onKey, OnValue onValue)
{
    std::vector<plist_t> pending;
    // A null or scalar root queues nothing, so no callback runs and walk returns true.
    if (root && isContainer(root))
        pending.push_back(root);
    while (!pending.empty()) {
        const plist_t container = pending.back();
        pending.pop_back();
        // A nested container is queued before onValue sees it, so its contents are still walked if
        // onValue returns true.
        const auto value = [&](plist_t node) {
            if (isContainer(node))
                pending.push_back(node);
            return onValue(node);
        };
        if (plist_get_node_type(container) == PLIST_ARRAY) {
            bool goOn = true;
            // forEachElement cannot stop early; the && skips every callback after the first false
            // one.
            forEachElement(container, [&](plist_t element) { goOn = goOn && value(element); });
            if (!goOn)
                return false;
            continue;
        }
        onDictionary();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(container, &iter);
        bool goOn = true;
        while (goOn) {
            char *key = nullptr;
            plist_t node = nullptr;
            plist_dict_next_item(container, iter, &key, &node);
            // The end of the dictionary shows as a null value, and the key is freed there too.
            if (!node) {
                free(key);
                break;
            }
            // A null key reaches onKey as "", so callbacks always get a valid string.
            goOn = onKey(key ? key : "") && value(node);
            free(key);
        }
        free(iter);
        if (!goOn)
            return false;
    }
    return true;
}
} // namespace

quint64 nodeCount(plist_t root)
{
    if (!root)
        return 0;
    // The root counts as one, and each key and each value below it adds one. For example, {a: 1,
    // b: [2, 3]} counts 1 + 2 keys + 2 values + 2 elements = 7.
    quint64 count = 1;
    walk(
        root, [] {},
        [&](const char *) {
            ++count;
            return true;
        },
        [&](plist_t) {
            ++count;
            return true;
        });
    return count;
}

std::optional<QString> duplicatedKey(plist_t root)
{
    std::unordered_set<std::string> keys;
    std::optional<QString> duplicate;
    walk(
        root, [&] { keys.clear(); },
        [&](const char *key) {
            if (keys.insert(key).second)
                return true;
            duplicate = QString::fromUtf8(key);
            return false;
        },
        [](plist_t) { return true; });
    return duplicate;
}

} // namespace PlistTree
