/*
 * Checks a binary property list against limits on depth, expanded node count and expanded text
 * bytes without building it. Walk first reads the 32-byte trailer, then goes depth first from the
 * top object, using an explicit stack of frames in place of recursion. Each object's figures
 * (depth, nodes, payload) are worked out once, keyed by its body offset, and are then added into
 * every parent that refers to it. Shared children therefore count as often as they are referenced,
 * while their bytes are read only once. The first verdict other than Admitted ends the walk.
 */
#include "model/BinaryPlistShape.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {
using Verdict = BinaryPlistShape::Verdict;

// Object kinds, the high nibble of an object's marker byte.
enum Kind : unsigned {
    Data = 0x4,
    AsciiString = 0x5,
    Utf16String = 0x6,
    Array = 0xA,
    OrderedSet = 0xB,
    Set = 0xC,
    Dictionary = 0xD,
};

bool isContainer(unsigned kind)
{
    return kind == Array || kind == OrderedSet || kind == Set || kind == Dictionary;
}

bool hasLength(unsigned kind)
{
    return kind == Data || kind == AsciiString || kind == Utf16String || isContainer(kind);
}

class Walk
{
public:
    Walk(const QByteArray &bytes, const BinaryPlistShape::Limits &limits)
        : m_bytes(bytes), m_size(quint64(bytes.size())), m_limits(limits)
    {
    }

    // The top frame visits its children one by one; once all are visited, finish folds their
    // figures into it and pops it. Leaves are pushed too, and are finished on the next pass with
    // no children.
    Verdict run()
    {
        if (!readTrailer())
            return Verdict::Malformed;
        Verdict verdict = visit(m_top);
        while (verdict == Verdict::Admitted && !m_stack.empty()) {
            Frame &frame = m_stack.back();
            if (frame.next < frame.children.size())
                verdict = visit(frame.children[frame.next++]);
            else
                verdict = finish();
        }
        return verdict;
    }

private:
    struct Info
    {
        bool done = false;
        quint32 depth = 0;
        quint64 nodes = 0;
        quint64 payload = 0;
    };
    struct Frame
    {
        quint64 offset;
        quint64 ownPayload;
        std::vector<quint64> children; // object offsets
        size_t next = 0;
    };
    struct Header
    {
        unsigned kind;
        quint64 length; // elements, characters or bytes
        quint64 body;   // where they start
    };

    // Reads a big-endian unsigned integer of 1 to 8 bytes, and gives false when it would run past
    // the end. The test is written as m_size - at < size so that at + size is never computed and
    // cannot overflow.
    bool readUInt(quint64 at, unsigned size, quint64 &value) const
    {
        if (size == 0 || size > 8 || at > m_size || m_size - at < size)
            return false;
        value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_bytes[qsizetype(at + i)]);
        return true;
    }

    // From the trailer's start: offset size at 6, reference size at 7, object count at 8, top
    // object at 16 and table start at 24. The size check keeps every read inside the buffer, so
    // only the return line decides. The table must hold one entry per object: 3 objects with
    // 2-byte offsets need at least 6 bytes before the trailer.
    bool readTrailer()
    {
        if (m_size < 8 + 32)
            return false;
        const quint64 trailer = m_size - 32;
        quint64 offsetSize = 0, refSize = 0, count = 0;
        readUInt(trailer + 6, 1, offsetSize);
        readUInt(trailer + 7, 1, refSize);
        readUInt(trailer + 8, 8, count);
        readUInt(trailer + 16, 8, m_top);
        readUInt(trailer + 24, 8, m_table);
        m_offsetSize = unsigned(offsetSize);
        m_refSize = unsigned(refSize);
        m_objectCount = count;
        return m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 && m_refSize <= 8 &&
               m_objectCount > 0 && m_objectCount <= m_size && m_top < m_objectCount &&
               m_table >= 8 && m_table < trailer &&
               (trailer - m_table) / m_offsetSize >= m_objectCount;
    }

    bool objectOffset(quint64 object, quint64 &offset) const
    {
        return object < m_objectCount &&
               readUInt(m_table + object * m_offsetSize, m_offsetSize, offset) && offset >= 8 &&
               offset < m_table;
    }

    // The high nibble is the kind and the low nibble the length; for a kind with a length, 0xF
    // means the length follows as an integer object. Marker 0x5F followed by 0x11 gives a 2-byte
    // length read at offset+2, with the body at offset+4.
    bool header(quint64 offset, Header &out) const
    {
        const auto marker = static_cast<unsigned char>(m_bytes[qsizetype(offset)]);
        out = {unsigned(marker >> 4), unsigned(marker & 0x0F), offset + 1};
        if (!hasLength(out.kind) || out.length != 0x0F)
            return true;
        quint64 intMarker = 0;
        if (!readUInt(offset + 1, 1, intMarker) || (intMarker >> 4) != 0x1 ||
            (intMarker & 0x0F) > 3)
            return false;
        const unsigned size = 1u << (intMarker & 0x0F);
        out.body = offset + 2 + size;
        return readUInt(offset + 2, size, out.length);
    }

    // Depth-first: an object seen before adds its known figures; a new one
    // is read and opened.
    Verdict visit(quint64 object)
    {
        quint64 offset = 0;
        if (!objectOffset(object, offset))
            return Verdict::Malformed;
        // Swaps the child's object number for its offset, so that finish finds its figures in
        // m_info under the same key.
        if (!m_stack.empty())
            m_stack.back().children[m_stack.back().next - 1] = offset;
        const auto known = m_info.find(offset);
        // An entry that is not done belongs to a frame still on the stack, so reaching it again is
        // a cycle.
        if (known != m_info.end())
            return known->second.done ? Verdict::Admitted : Verdict::TooDeep; // holds itself
        if (m_stack.size() > size_t(m_limits.maxDepth))
            return Verdict::TooDeep;
        Header head{};
        if (!header(offset, head))
            return Verdict::Malformed;
        Frame frame{offset, 0, {}, 0};
        const Verdict verdict = isContainer(head.kind) ? readReferences(head, frame.children)
                                                       : readPayload(head, frame.ownPayload);
        if (verdict != Verdict::Admitted)
            return verdict;
        // The entry is added before the push so that a reference back to this object from below it
        // is caught as a cycle.
        m_info.emplace(offset, Info{});
        m_stack.push_back(std::move(frame));
        return Verdict::Admitted;
    }

    Verdict readReferences(const Header &head, std::vector<quint64> &children)
    {
        // A dictionary of length 3 has 3 key and 3 value references, 6 in all.
        const quint64 count = head.kind == Dictionary ? head.length * 2 : head.length;
        // Every reference read here is a node of the expansion at least
        // once, so the budget of nodes bounds this reading too.
        m_referencesRead += count;
        // References take at least one byte each, so more of them than the file has bytes cannot
        // fit.
        if (count > m_size || m_referencesRead > m_limits.maxNodes)
            return count > m_size ? Verdict::Malformed : Verdict::TooMany;
        children.resize(count);
        for (quint64 i = 0; i < count; ++i) {
            if (!readUInt(head.body + i * m_refSize, m_refSize, children[i]))
                return Verdict::Malformed;
        }
        return Verdict::Admitted;
    }

    Verdict readPayload(const Header &head, quint64 &payload)
    {
        if (head.kind != Data && head.kind != AsciiString && head.kind != Utf16String)
            return Verdict::Admitted;
        const quint64 unit = head.kind == Utf16String ? 2 : 1;
        if (head.length > m_size || head.body > m_size || (m_size - head.body) / unit < head.length)
            return Verdict::Malformed;
        payload = head.length * unit;
        // Each text is looked at once; all of them together are no more
        // than the expansion holds, which the payload budget bounds.
        m_payloadRead += payload;
        if (m_payloadRead > m_limits.maxPayloadBytes)
            return Verdict::TooLarge;
        const char *text = m_bytes.constData() + head.body;
        if (head.kind == AsciiString && std::memchr(text, '\0', size_t(payload)))
            return Verdict::NulCharacter;
        if (head.kind == Utf16String) {
            for (quint64 i = 0; i < payload; i += 2) {
                if (text[i] == '\0' && text[i + 1] == '\0')
                    return Verdict::NulCharacter;
            }
        }
        return Verdict::Admitted;
    }

    Verdict finish()
    {
        // Figures grow with each reference: an array naming one 5-byte string twice totals 3 nodes
        // and 10 payload bytes. The first child that crosses a limit ends the walk.
        const Frame &frame = m_stack.back();
        Info info;
        info.done = true;
        info.nodes = 1;
        info.payload = frame.ownPayload;
        for (const quint64 child : frame.children) {
            const Info &figures = m_info.at(child);
            info.depth = std::max(info.depth, figures.depth);
            info.nodes += figures.nodes;
            info.payload += figures.payload;
            if (info.nodes > m_limits.maxNodes)
                return Verdict::TooMany;
            if (info.payload > m_limits.maxPayloadBytes)
                return Verdict::TooLarge;
        }
        // A leaf ends at depth 1 and a container one above its deepest child, so the bound is
        // maxDepth + 1 to leave room for the leaves' own level.
        info.depth += 1;
        if (info.depth > quint32(m_limits.maxDepth) + 1)
            return Verdict::TooDeep;
        m_info[frame.offset] = info;
        m_stack.pop_back();
        return Verdict::Admitted;
    }

    const QByteArray &m_bytes;
    const quint64 m_size;
    const BinaryPlistShape::Limits m_limits;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
    quint64 m_referencesRead = 0;
    quint64 m_payloadRead = 0;
    std::unordered_map<quint64, Info> m_info; // by offset: objects may share a body
    std::vector<Frame> m_stack;
};
} // namespace

BinaryPlistShape::Verdict BinaryPlistShape::measure(const QByteArray &bytes, const Limits &limits)
{
    return Walk(bytes, limits).run();
}
