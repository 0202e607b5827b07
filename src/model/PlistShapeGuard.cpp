/*
 * Decides whether bytes may reach libplist. It checks the length, picks the binary or XML form
 * with libplist's own test, and measures each form with its own checker against MaxDepth and
 * MaxNodes, and MaxPayloadBytes for binary. Each verdict maps to a reason text, and an empty text
 * means the bytes are admitted. The acceptable functions are yes-or-no forms; xmlAcceptable and
 * binaryAcceptable skip the length check and the form test.
 */
#include "model/PlistShapeGuard.h"

#include "model/BinaryPlistShape.h"
#include "model/PlistXmlTokenizer.h"

#include <plist/plist.h>

#include <limits>

namespace PlistShapeGuard {

namespace {
QString tooDeep()
{
    return QStringLiteral("its values are nested deeper than %1 levels").arg(MaxDepth);
}

QString tooMany()
{
    return QStringLiteral("it holds more than %1 values").arg(MaxNodes);
}

QString nulCharacter()
{
    return QStringLiteral("it holds a text with a NUL character, which a property list in XML "
                          "cannot hold");
}

QString notAPropertyList()
{
    return QStringLiteral("it is not a property list");
}

QString xmlProblem(const QByteArray &bytes)
{
    // The root dictionary sits inside <plist>, and every value is an element
    // of its own: two levels more than the values' nesting.
    const auto shape = PlistXmlTokenizer::measure(bytes, MaxDepth + 2, MaxNodes);
    switch (shape.verdict) {
    case PlistXmlTokenizer::Verdict::Admitted:
        return {};
    case PlistXmlTokenizer::Verdict::TooDeep:
        return tooDeep();
    case PlistXmlTokenizer::Verdict::TooMany:
        return tooMany();
    case PlistXmlTokenizer::Verdict::NulCharacter:
        return nulCharacter();
    case PlistXmlTokenizer::Verdict::Malformed:
        // Malformed leaves the switch so the message can carry the tokenizer's detail text.
        break;
    }
    return QStringLiteral("it is not a property list in XML the editor reads (%1)")
        .arg(shape.detail);
}

QString binaryProblem(const QByteArray &bytes)
{
    // The binary check gets MaxDepth unchanged, unlike the XML check, which adds two levels.
    switch (BinaryPlistShape::measure(bytes, {MaxDepth, MaxNodes, MaxPayloadBytes})) {
    case BinaryPlistShape::Verdict::Admitted:
        return {};
    case BinaryPlistShape::Verdict::TooDeep:
        return tooDeep();
    case BinaryPlistShape::Verdict::TooMany:
        return tooMany();
    case BinaryPlistShape::Verdict::TooLarge:
        // 64 * 1024 * 1024 divided by 1024 * 1024 gives 64, so the text reads "more than 64 MiB".
        return QStringLiteral("its texts and data come to more than %1 MiB once read")
            .arg(MaxPayloadBytes / (1024 * 1024));
    case BinaryPlistShape::Verdict::NulCharacter:
        return nulCharacter();
    case BinaryPlistShape::Verdict::Malformed:
        // A malformed binary file gets the plain "not a property list" text, with no detail.
        break;
    }
    return notAPropertyList();
}

bool isBinary(const QByteArray &bytes)
{
    // libplist's own test, so both sides take the bytes for the same form.
    return plist_is_binary(bytes.constData(), static_cast<uint32_t>(bytes.size())) != 0;
}
} // namespace

QString problem(const QByteArray &bytes)
{
    // libplist takes a 32-bit length and reads nothing shorter than 8 bytes.
    if (bytes.size() < 8 || quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return notAPropertyList();
    return isBinary(bytes) ? binaryProblem(bytes) : xmlProblem(bytes);
}

bool acceptable(const QByteArray &bytes)
{
    return problem(bytes).isEmpty();
}

bool xmlAcceptable(const QByteArray &bytes)
{
    // Skips the length check and the binary test, so the caller must already know the bytes are
    // XML.
    return xmlProblem(bytes).isEmpty();
}

bool binaryAcceptable(const QByteArray &bytes)
{
    return binaryProblem(bytes).isEmpty();
}

} // namespace PlistShapeGuard
