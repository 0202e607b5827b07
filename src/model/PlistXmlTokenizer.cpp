/*
 * Checks XML bytes in one forward pass through a private Scanner, which keeps a cursor over the
 * byte range, a stack of open element names and a running Shape. measure builds a Scanner and
 * calls run. run walks the prolog with document(), which hands the single root to rootElement(),
 * and then copies the element count into the result. Each step returns false once fail has
 * recorded the first verdict and its byte offset, and every caller returns at once. Nesting is
 * tracked with the explicit stack rather than recursion, so deep input does not grow the call
 * stack.
 */
#include "model/PlistXmlTokenizer.h"

#include <cstring>
#include <vector>

namespace {
bool isSpace(char c)
{
    // Only these four white-space characters count; a form feed or vertical tab is taken as
    // ordinary text.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Every byte at or above 0x80 is taken as a name character, so UTF-8 names pass without being
    // decoded. Digits, '-' and '.' may not start a name.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    // Only called after isHexDigit has accepted c. OR-ing 0x20 lowers 'A'-'F' to 'a'-'f', so 'B'
    // gives 'b' - 'a' + 10 = 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Inside a DOCTYPE's internal subset quotes are held to stricter rules.
enum class Place { Document, Subset };

// Holds raw pointers into the QByteArray given to the constructor, so those bytes must outlive the
// scan. The cursor and counters are never reset, so each Scanner runs once.
class Scanner
{
public:
    Scanner(const QByteArray &bytes, int maxDepth, quint64 maxElements)
        : m_begin(bytes.constData()), m_at(m_begin), m_end(m_begin + bytes.size()),
          m_maxDepth(maxDepth), m_maxElements(maxElements)
    {
    }

    PlistXmlTokenizer::Shape run()
    {
        // By the time document returns, the verdict and detail are already in m_shape, whatever
        // its result; only the count is copied over here.
        document();
        m_shape.elements = m_elements;
        return m_shape;
    }

private:
    using Verdict = PlistXmlTokenizer::Verdict;
    // A view into the scanned bytes, not a copy. Equality checks the length first, so memcmp only
    // runs over names of the same size.
    struct Name
    {
        const char *at;
        size_t length;
        bool operator==(const Name &other) const
        {
            return length == other.length && std::memcmp(at, other.at, length) == 0;
        }
    };

    bool fail(Verdict verdict, const char *what)
    {
        // Only the first verdict is kept, so a later failure reported while unwinding cannot
        // overwrite it. The offset comes from the cursor at the time of the call: a start tag
        // missing its name at the very beginning, as in "< a>", gives "a name expected at byte 1".
        if (m_shape.verdict == Verdict::Admitted) {
            m_shape.verdict = verdict;
            m_shape.detail =
                QStringLiteral("%1 at byte %2").arg(QLatin1String(what)).arg(m_at - m_begin);
        }
        return false;
    }
    bool malformed(const char *what) { return fail(Verdict::Malformed, what); }

    // A NUL in text becomes a text libplist cannot copy or write whole; in
    // markup it is simply not XML.
    bool noNul(const char *from, const char *to, bool inText)
    {
        // Searches the half-open range [from, to). Text and CDATA get the NulCharacter verdict;
        // comments and processing instructions count as markup and get Malformed.
        if (!std::memchr(from, '\0', size_t(to - from)))
            return true;
        return inText ? fail(Verdict::NulCharacter, "a NUL character in a text")
                      : malformed("a NUL character in markup");
    }

    bool atEnd() const { return m_at >= m_end; }
    bool startsWith(const char *text) const
    {
        const size_t length = std::strlen(text);
        // The remaining length is checked before memcmp, so a prefix near the end of the bytes
        // never reads past m_end.
        return size_t(m_end - m_at) >= length && std::memcmp(m_at, text, length) == 0;
    }
    const char *find(const char *text) const
    {
        const size_t length = std::strlen(text);
        for (const char *at = m_at; size_t(m_end - at) >= length; ++at) {
            // memchr jumps to the next byte equal to the first character of text. On a mismatch
            // the loop's ++at resumes the search one byte later. The search starts at m_at and
            // leaves the cursor where it is.
            at = static_cast<const char *>(std::memchr(at, text[0], size_t(m_end - at)));
            if (!at || size_t(m_end - at) < length)
                return nullptr;
            if (std::memcmp(at, text, length) == 0)
                return at;
        }
        return nullptr;
    }
    bool skipSpace()
    {
        const char *start = m_at;
        while (!atEnd() && isSpace(*m_at))
            ++m_at;
        // Reports whether anything was skipped; startTag and doctype use this to require white
        // space between parts.
        return m_at != start;
    }
    bool name(Name *out = nullptr)
    {
        // Fails without moving the cursor when no name starts there. When out is given, it records
        // where the name lay.
        if (atEnd() || !isNameStart(*m_at))
            return malformed("a name expected");
        const char *start = m_at;
        while (!atEnd() && isNameChar(*m_at))
            ++m_at;
        if (out)
            *out = {start, size_t(m_at - start)};
        return true;
    }

    bool document()
    {
        // White space, processing instructions and comments may stand before or after the root. At
        // most one DOCTYPE may appear, and only before the root; exactly one root element is
        // required.
        bool seenDoctype = false;
        bool seenRoot = false;
        while (true) {
            skipSpace();
            if (atEnd())
                break;
            if (*m_at != '<')
                return malformed("text outside the root element");
            if (startsWith("<?")) {
                if (!processingInstruction(Place::Document))
                    return false;
            } else if (startsWith("<!--")) {
                if (!comment(Place::Document))
                    return false;
            } else if (startsWith("<!DOCTYPE")) {
                if (seenDoctype || seenRoot)
                    return malformed("a DOCTYPE out of place");
                seenDoctype = true;
                if (!doctype())
                    return false;
            } else if (startsWith("<!") || startsWith("</")) {
                return malformed("markup outside the root element");
            } else {
                if (seenRoot)
                    return malformed("a second root element");
                seenRoot = true;
                if (!rootElement())
                    return false;
            }
        }
        // Input holding only white space, comments, processing instructions or a DOCTYPE ends the
        // loop with seenRoot false and is refused here.
        return seenRoot || malformed("no root element");
    }

    // The root element and everything inside it, without recursion.
    bool rootElement()
    {
        // A self-closing root such as <plist/> pushes nothing, so the loop below never runs.
        if (!startTag())
            return false;
        // Each pass reads the text before the next '<' and then one piece of markup. The loop ends
        // when the root's end tag pops the last open name, leaving the cursor just after it for
        // document() to carry on.
        while (!m_open.empty()) {
            if (!characterData())
                return false;
            if (startsWith("</")) {
                if (!endTag())
                    return false;
            } else if (startsWith("<!--")) {
                if (!comment(Place::Document))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                // Skips the nine bytes of "<![CDATA[" before searching, so the close is sought
                // only in the section's content. References are not checked here, since CDATA
                // holds none.
                const char *close = (m_at += 9, find("]]>"));
                if (!close)
                    return malformed("an unclosed CDATA section");
                if (!noNul(m_at, close, true))
                    return false;
                m_at = close + 3;
            } else if (startsWith("<?")) {
                if (!processingInstruction(Place::Document))
                    return false;
            } else if (startsWith("<!")) {
                return malformed("a declaration inside an element");
            } else if (!startTag()) {
                return false;
            }
        }
        return true;
    }

    // Text up to the next '<', its references checked.
    bool characterData()
    {
        const auto *lt = static_cast<const char *>(std::memchr(m_at, '<', size_t(m_end - m_at)));
        // The text lies inside an open element, so a '<' must follow it; none before the end means
        // the element can never close.
        if (!lt)
            return malformed("an element that is never closed");
        if (!noNul(m_at, lt, true))
            return false;
        // Each reference moves the cursor past its ';', so the next search starts after it. A bare
        // '&' followed by a space fails inside reference, because no name follows it.
        while (const auto *amp =
                   static_cast<const char *>(std::memchr(m_at, '&', size_t(lt - m_at)))) {
            m_at = amp;
            if (!reference())
                return false;
        }
        m_at = lt;
        return true;
    }

    bool reference()
    {
        ++m_at; // '&'
        // "#x" is tested before "#", since the shorter prefix would also match a hex reference.
        if (startsWith("#x")) {
            m_at += 2;
            return characterNumber(16);
        }
        if (startsWith("#")) {
            m_at += 1;
            return characterNumber(10);
        }
        // A named reference is only checked for shape: any name followed by ';' passes, not only
        // the five predefined entities.
        if (!name())
            return false;
        if (atEnd() || *m_at != ';')
            return malformed("a reference without ';'");
        ++m_at;
        return true;
    }

    bool characterNumber(int base)
    {
        quint32 value = 0;
        int digits = 0;
        for (; !atEnd() && *m_at != ';'; ++m_at, ++digits) {
            const char c = *m_at;
            if (base == 16 ? !isHexDigit(c) : !(c >= '0' && c <= '9'))
                return malformed("a character reference with a stray character");
            // Checked before the digit is added, so at most eight digits are taken. Eight hex
            // digits fill 32 bits exactly and eight decimal digits reach 99999999, so value cannot
            // overflow. A ninth digit, even a leading zero as in &#x000000041;, is refused.
            if (digits >= 8)
                return malformed("a character reference out of range");
            value = value * quint32(base) + quint32(base == 16 ? hexValue(c) : c - '0');
        }
        if (atEnd() || digits == 0)
            return malformed("an unfinished character reference");
        ++m_at; // ';'
        // Both &#0; and &#x0; name NUL and get the same verdict as a raw NUL in text.
        if (value == 0)
            return fail(Verdict::NulCharacter, "a reference to the NUL character");
        // Values above the last Unicode code point are refused: &#x110000; is 1114112.
        if (value > 0x10FFFF)
            return malformed("a character reference out of range");
        return true;
    }

    bool startTag()
    {
        ++m_at; // '<'
        Name tag{};
        if (!name(&tag))
            return false;
        bool empty = false;
        while (true) {
            // White space is required before each attribute, so <a b='1'c='2'> is refused, while
            // '>' or "/>" may follow a value directly.
            const bool spaced = skipSpace();
            if (atEnd())
                return malformed("an unfinished tag");
            if (*m_at == '>') {
                ++m_at;
                break;
            }
            if (startsWith("/>")) {
                m_at += 2;
                empty = true;
                break;
            }
            if (!spaced)
                return malformed("attributes not parted by white space");
            if (!attribute())
                return false;
        }
        // The count and depth are recorded before the limits are checked, so the Shape can report
        // one past the limit that stopped the scan. A self-closing element counts at its own depth
        // but is never pushed.
        ++m_elements;
        const int depth = int(m_open.size()) + 1;
        m_shape.deepest = std::max(m_shape.deepest, depth);
        if (depth > m_maxDepth)
            return fail(Verdict::TooDeep, "elements nested too deep");
        if (m_elements > m_maxElements)
            return fail(Verdict::TooMany, "too many elements");
        if (!empty)
            m_open.push_back(tag);
        return true;
    }

    bool attribute()
    {
        if (!name())
            return false;
        skipSpace();
        if (atEnd() || *m_at != '=')
            return malformed("an attribute without a value");
        ++m_at;
        skipSpace();
        if (atEnd() || (*m_at != '"' && *m_at != '\''))
            return malformed("an attribute value without quotes");
        // The value ends only at the same quote character that opened it.
        const char quote = *m_at++;
        while (!atEnd() && *m_at != quote) {
            const char c = *m_at;
            if (c == '<' || c == '\0')
                return malformed("'<' or NUL inside an attribute value");
            // libplist ends a tag at a '>' inside single quotes, and skips
            // from a double quote to the next one wherever it stands.
            if (quote == '\'' && (c == '>' || c == '"'))
                return malformed("'>' or '\"' inside a single-quoted attribute value");
            // A reference in a value is checked as in text. The continue skips ++m_at, because
            // reference has already moved past the ';'.
            if (c == '&') {
                if (!reference())
                    return false;
                continue;
            }
            ++m_at;
        }
        if (atEnd())
            return malformed("an unclosed attribute value");
        ++m_at;
        return true;
    }

    bool endTag()
    {
        m_at += 2; // "</"
        Name tag{};
        if (!name(&tag))
            return false;
        skipSpace();
        if (atEnd() || *m_at != '>')
            return malformed("an unfinished end tag");
        // endTag is only reached from rootElement while m_open holds at least one name, so back()
        // is valid.
        if (!(tag == m_open.back()))
            return malformed("an end tag that does not match its start tag");
        // The '>' is consumed only after the names match, so a mismatch reports the offset of the
        // '>'.
        ++m_at;
        m_open.pop_back();
        return true;
    }

    bool comment(Place place)
    {
        m_at += 4; // "<!--"
        // The first "--" after the opening must be the start of the closing "-->". So a "--"
        // inside is refused, and so is a comment such as <!-- a --->, whose first "--" is followed
        // by '-'.
        const char *dashes = find("--");
        if (!dashes)
            return malformed("an unclosed comment");
        if (dashes + 2 >= m_end || dashes[2] != '>')
            return malformed("'--' inside a comment");
        if (!noNul(m_at, dashes, false))
            return false;
        // Inside the DOCTYPE subset, a double quote in a comment is refused, although XML allows
        // it.
        if (place == Place::Subset && std::memchr(m_at, '"', size_t(dashes - m_at)))
            return malformed("'\"' inside a comment of the DOCTYPE");
        m_at = dashes + 3;
        return true;
    }

    bool processingInstruction(Place place)
    {
        m_at += 2; // "<?"
        // A target name is required, so "<? ?>" is refused.
        if (!name())
            return false;
        const char *close = find("?>");
        if (!close)
            return malformed("an unclosed processing instruction");
        if (!noNul(m_at, close, false))
            return false;
        // libplist skips from a double quote to the next one, so only pairs
        // of them end the instruction where XML does.
        size_t quotes = 0;
        for (const char *at = m_at; at < close; ++at)
            quotes += *at == '"';
        // For example, <?x a="1"?> has two quotes and passes, while <?x "?> has one and is
        // refused. Inside the subset, any double quote is refused.
        if (quotes % 2 != 0 || (place == Place::Subset && quotes != 0))
            return malformed("a lone '\"' inside a processing instruction");
        m_at = close + 2;
        return true;
    }

    // A quoted literal of a DOCTYPE; none of the characters libplist's search
    // for the DOCTYPE's end could stop at may stand inside.
    bool literal()
    {
        // Called with the cursor on the opening quote, either ' or ". Only the same quote ends the
        // literal.
        const char quote = *m_at++;
        while (!atEnd() && *m_at != quote) {
            const char c = *m_at;
            if (c == '<' || c == '>' || c == '[' || c == ']' || c == '"' || c == '\0')
                return malformed("markup characters inside a DOCTYPE literal");
            ++m_at;
        }
        if (atEnd())
            return malformed("an unclosed DOCTYPE literal");
        ++m_at;
        return true;
    }

    bool doctype()
    {
        m_at += 9; // "<!DOCTYPE"
        // White space and a name must follow the keyword, so "<!DOCTYPEplist" is refused.
        if (!skipSpace())
            return malformed("a DOCTYPE without a name");
        if (!name())
            return false;
        bool spaced = skipSpace();
        const bool isPublic = startsWith("PUBLIC");
        // The keyword counts only after white space. PUBLIC takes two literals and SYSTEM one,
        // each of them after white space.
        if (spaced && (isPublic || startsWith("SYSTEM"))) {
            m_at += 6;
            for (int literals = isPublic ? 2 : 1; literals > 0; --literals) {
                if (!skipSpace() || atEnd() || (*m_at != '"' && *m_at != '\''))
                    return malformed("a DOCTYPE identifier without its literal");
                if (!literal())
                    return false;
            }
            skipSpace();
        }
        // An internal subset may follow the name or the external ID directly, since trailing
        // spaces were already skipped.
        if (!atEnd() && *m_at == '[') {
            ++m_at;
            if (!internalSubset())
                return false;
        }
        // libplist looks for "]>" with nothing between the two.
        if (atEnd() || *m_at != '>')
            return malformed("an unfinished DOCTYPE");
        ++m_at;
        return true;
    }

    // Reads declarations, comments, processing instructions and %name; references until the ']'
    // that closes the subset. It leaves the cursor just after that ']', and doctype then needs '>'
    // right there.
    bool internalSubset()
    {
        while (true) {
            skipSpace();
            if (atEnd())
                return malformed("an unclosed DOCTYPE subset");
            if (*m_at == ']') {
                ++m_at;
                return true;
            }
            if (*m_at == '%') {
                ++m_at;
                if (!name())
                    return false;
                if (atEnd() || *m_at != ';')
                    return malformed("a reference without ';'");
                ++m_at;
            } else if (startsWith("<!--")) {
                if (!comment(Place::Subset))
                    return false;
            } else if (startsWith("<?")) {
                if (!processingInstruction(Place::Subset))
                    return false;
            } else if (startsWith("<!")) {
                if (!markupDeclaration())
                    return false;
            } else {
                return malformed("stray text inside the DOCTYPE subset");
            }
        }
    }

    // Checks only the outline of a declaration such as <!ELEMENT ...>: a keyword name, then
    // anything up to '>'. Quoted literals are read by literal(), which itself refuses markup
    // characters inside. Outside literals, '<', brackets and NUL are refused.
    bool markupDeclaration()
    {
        m_at += 2; // "<!"
        if (!name())
            return false;
        while (!atEnd()) {
            const char c = *m_at;
            if (c == '>') {
                ++m_at;
                return true;
            }
            if (c == '"' || c == '\'') {
                if (!literal())
                    return false;
                continue;
            }
            if (c == '<' || c == '[' || c == ']' || c == '\0')
                return malformed("markup characters inside a declaration");
            ++m_at;
        }
        return malformed("an unclosed declaration");
    }

    const char *const m_begin;
    const char *m_at;
    const char *const m_end;
    const int m_maxDepth;
    const quint64 m_maxElements;
    // Names of the elements open at the cursor, innermost last; its size plus one is the depth of
    // the next start tag.
    std::vector<Name> m_open;
    // Counts every start tag seen, self-closing ones included.
    quint64 m_elements = 0;
    PlistXmlTokenizer::Shape m_shape;
};
} // namespace

PlistXmlTokenizer::Shape PlistXmlTokenizer::measure(const QByteArray &bytes, int maxDepth,
                                                    quint64 maxElements)
{
    // Each call runs a fresh Scanner over the bytes, so no state carries from one call to the
    // next.
    return Scanner(bytes, maxDepth, maxElements).run();
}
