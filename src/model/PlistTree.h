#pragma once

#include <plist/plist.h>

#include <QString>

#include <cstdlib>
#include <optional>

// Walks over whole libplist trees without recursion, and over the elements
// of an array one after the other: plist_array_get_item(i) counts from the
// start of the list for an array read from a binary file, which turns a
// walk by index into one quadratic in the array's length.
namespace PlistTree {

// Calls `visit(element)` for every element of `array`, in order.
template <class Visit> void forEachElement(plist_t array, Visit visit)
{
    if (!array || plist_get_node_type(array) != PLIST_ARRAY)
        return;
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    for (plist_t element = nullptr;;) {
        plist_array_next_item(array, iter, &element);
        if (!element)
            break;
        visit(element);
    }
    free(iter);
}

// The nodes of the tree, the dictionaries' keys included: what the shape
// guard counts when the tree is read back from a file.
quint64 nodeCount(plist_t root);

// A key that one of the tree's dictionaries holds more than once. libplist
// keeps both from a binary file and finds the first, while its XML reader
// keeps only the last: such a file would not read back as it was saved.
std::optional<QString> duplicatedKey(plist_t root);

} // namespace PlistTree
