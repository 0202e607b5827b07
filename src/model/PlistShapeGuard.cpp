#include "model/PlistShapeGuard.h"

#include <cstring>
#include <vector>

namespace PlistShapeGuard {

namespace {
bool startsWith(const char *at, const char *end, const char *text)
{
    const size_t length = std::strlen(text);
    return static_cast<size_t>(end - at) >= length && std::memcmp(at, text, length) == 0;
}

const char *skipPast(const char *at, const char *end, const char *terminator)
{
    const size_t length = std::strlen(terminator);
    for (; static_cast<size_t>(end - at) >= length; ++at) {
        if (std::memcmp(at, terminator, length) == 0)
            return at + length;
    }
    return end;
}

// Big-endian unsigned integer of `size` bytes at `offset`, when it lies inside.
bool readUInt(const QByteArray &bytes, quint64 offset, unsigned size, quint64 &value)
{
    if (size == 0 || size > 8 || offset > quint64(bytes.size()) ||
        quint64(bytes.size()) - offset < size)
        return false;
    value = 0;
    for (unsigned i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[qsizetype(offset + i)]);
    return true;
}

struct BinaryPlist
{
    const QByteArray &bytes;
    unsigned offsetSize = 0;
    unsigned refSize = 0;
    quint64 objectCount = 0;
    quint64 top = 0;
    quint64 tableOffset = 0;

    bool objectOffset(quint64 object, quint64 &offset) const
    {
        return readUInt(bytes, tableOffset + object * offsetSize, offsetSize, offset);
    }

    // The objects an array, set or dictionary refers to; none for scalars.
    // Returns false when the object cannot be read.
    bool children(quint64 object, std::vector<quint64> &out) const
    {
        out.clear();
        quint64 offset = 0;
        if (!objectOffset(object, offset) || offset >= quint64(bytes.size()))
            return false;
        const auto marker = static_cast<unsigned char>(bytes[qsizetype(offset)]);
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD)
            return true;
        quint64 count = marker & 0x0F;
        quint64 refs = offset + 1;
        if (count == 0x0F) {
            quint64 intMarker = 0;
            if (!readUInt(bytes, offset + 1, 1, intMarker) || (intMarker >> 4) != 0x1)
                return false;
            const unsigned intSize = 1u << (intMarker & 0x0F);
            if (!readUInt(bytes, offset + 2, intSize, count))
                return false;
            refs = offset + 2 + intSize;
        }
        if (kind == 0xD)
            count *= 2; // keys, then values
        if (count > quint64(bytes.size()))
            return false;
        out.reserve(count);
        for (quint64 i = 0; i < count; ++i) {
            quint64 ref = 0;
            if (!readUInt(bytes, refs + i * refSize, refSize, ref) || ref >= objectCount)
                return false;
            out.push_back(ref);
        }
        return true;
    }
};
} // namespace

bool xmlAcceptable(const QByteArray &bytes)
{
    const char *at = bytes.constData();
    const char *end = at + bytes.size();
    int depth = 0;
    while (at < end) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        if (startsWith(at, end, "<!--")) {
            at = skipPast(at, end, "-->");
        } else if (startsWith(at, end, "<![CDATA[")) {
            at = skipPast(at, end, "]]>");
        } else if (startsWith(at, end, "</array") || startsWith(at, end, "</dict")) {
            --depth;
            ++at;
        } else if (startsWith(at, end, "<array") || startsWith(at, end, "<dict")) {
            const char *close = static_cast<const char *>(std::memchr(at, '>', size_t(end - at)));
            if (!close)
                break;
            if (close[-1] != '/' && ++depth > MaxDepth)
                return false;
            at = close + 1;
        } else {
            ++at;
        }
    }
    return true;
}

bool binaryAcceptable(const QByteArray &bytes)
{
    if (bytes.size() < 8 + 32)
        return true;
    BinaryPlist plist{bytes};
    const quint64 trailer = quint64(bytes.size()) - 32;
    quint64 offsetSize = 0, refSize = 0;
    readUInt(bytes, trailer + 6, 1, offsetSize);
    readUInt(bytes, trailer + 7, 1, refSize);
    readUInt(bytes, trailer + 8, 8, plist.objectCount);
    readUInt(bytes, trailer + 16, 8, plist.top);
    readUInt(bytes, trailer + 24, 8, plist.tableOffset);
    plist.offsetSize = unsigned(offsetSize);
    plist.refSize = unsigned(refSize);
    // A trailer that does not hold together is refused by libplist itself.
    if (plist.offsetSize == 0 || plist.offsetSize > 8 || plist.refSize == 0 ||
        plist.refSize > 8 || plist.objectCount == 0 || plist.top >= plist.objectCount ||
        plist.objectCount > quint64(bytes.size()))
        return true;

    // Depth-first walk without recursion, keeping for each finished object the
    // depth and the number of nodes it expands to.
    enum : unsigned char { Unseen, Open, Done };
    std::vector<unsigned char> state(plist.objectCount, Unseen);
    std::vector<quint32> depth(plist.objectCount, 0);
    std::vector<quint64> nodes(plist.objectCount, 0);
    struct Frame
    {
        quint64 object;
        std::vector<quint64> children;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    const auto open = [&](quint64 object) {
        Frame frame{object, {}, 0};
        if (!plist.children(object, frame.children))
            return false;
        state[object] = Open;
        stack.push_back(std::move(frame));
        return true;
    };
    if (!open(plist.top))
        return true; // unreadable: libplist's own checks decide
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.children.size()) {
            const quint64 child = frame.children[frame.next++];
            if (state[child] == Open)
                return false; // an object that contains itself
            if (state[child] == Unseen) {
                if (stack.size() > size_t(MaxDepth) || !open(child))
                    return false;
            }
            continue;
        }
        quint32 deepest = 0;
        quint64 total = 1;
        for (const quint64 child : frame.children) {
            deepest = std::max(deepest, depth[child]);
            total += nodes[child];
            if (total > MaxNodes)
                return false;
        }
        depth[frame.object] = deepest + 1;
        nodes[frame.object] = total;
        state[frame.object] = Done;
        if (depth[frame.object] > quint32(MaxDepth) + 1)
            return false;
        stack.pop_back();
    }
    return true;
}

bool acceptable(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist"))
        return binaryAcceptable(bytes);
    return xmlAcceptable(bytes);
}

} // namespace PlistShapeGuard
