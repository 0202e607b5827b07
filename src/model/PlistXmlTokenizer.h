#pragma once

#include <QByteArray>
#include <QString>

// Reads XML bytes as a stream of tokens (declarations, comments, processing
// instructions, a DOCTYPE with its internal subset, elements with quoted
// attributes, text, references, CDATA) and measures how deep the elements
// nest and how many there are, before libplist builds anything from them.
//
// It admits well-formed XML only, and of that only what libplist 2.2 reads
// the same way: libplist skips double-quoted runs in processing
// instructions, tags and DOCTYPEs but knows nothing of single quotes, and it
// ends an internal subset at the first "]>". Wherever the two readings could
// differ (a lone double quote in a processing instruction, a quote or '>' in
// a single-quoted value, a bracket in a DOCTYPE literal, "] >"), the document
// is refused, so the depth measured here is never less than libplist's.
class PlistXmlTokenizer
{
public:
    enum class Verdict { Admitted, Malformed, TooDeep, TooMany, NulCharacter };
    struct Shape
    {
        Verdict verdict = Verdict::Admitted;
        QString detail;  // what was not admitted, and where
        int deepest = 0; // the deepest element nesting seen
        quint64 elements = 0;
    };

    // Stops at the first thing not admitted, or as soon as the elements nest
    // deeper than `maxDepth` or number more than `maxElements`.
    static Shape measure(const QByteArray &bytes, int maxDepth, quint64 maxElements);
};
