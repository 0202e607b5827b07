#pragma once

#include <QByteArray>

// Measures a binary property list the way libplist 2.2 would expand it,
// without building it: libplist parses an object once for every reference to
// it, so a small file whose objects share children can stand for billions of
// nodes or gigabytes of text, and it recurses once per level. The walk
// reads each object's body once, however many objects or references share
// it, so its own work grows with the file, never with the expansion.
class BinaryPlistShape
{
public:
    enum class Verdict { Admitted, Malformed, TooDeep, TooMany, TooLarge, NulCharacter };
    struct Limits
    {
        int maxDepth;            // containers within containers
        quint64 maxNodes;        // values once expanded, keys included
        quint64 maxPayloadBytes; // bytes of text and data once expanded
    };

    static Verdict measure(const QByteArray &bytes, const Limits &limits);
};
