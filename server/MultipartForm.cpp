/*
 * Reads multipart/form-data bodies. boundaryOf takes the boundary out of a Content-Type value, and
 * parse walks the body from delimiter to delimiter, reading each part's header block and content.
 * Any failure clears the parts and sets an error, so a caller gets every part or none.
 */
#include "server/MultipartForm.h"

namespace MultipartForm {
namespace {
const QByteArray CrLf = QByteArrayLiteral("\r\n");
constexpr int MaxBoundary = 70; // the longest boundary multipart allows
// A body with more parts than this is refused whole.
constexpr int MaxParts = 64;

QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    // Drops one pair of surrounding quotes after trimming: ` "a b" ` gives `a b`, while a lone `"`
    // is kept.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// The value of `name=` among the ';'-separated parameters of a header value.
QByteArray parameter(const QByteArray &headerValue, const QByteArray &name)
{
    for (const QByteArray &piece : headerValue.split(';')) {
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            continue;
        // Names are compared case-insensitively and the first match wins; a missing parameter
        // yields an empty value.
        if (piece.left(equals).trimmed().toLower() == name)
            return unquoted(piece.mid(equals + 1));
    }
    return {};
}

bool readHeaders(const QByteArray &block, Part &part)
{
    for (const QByteArray &line : block.split('\n')) {
        // Trimming removes the '\r' left by splitting on '\n'. Only Content-Disposition is read,
        // and a line with no colon, or with one at its start, fails the whole part.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0)
            return false;
        if (trimmed.left(colon).trimmed().toLower() == "content-disposition") {
            const QByteArray value = trimmed.mid(colon + 1);
            part.name = parameter(value, "name");
            part.fileName = parameter(value, "filename");
        }
    }
    return true;
}
} // namespace

std::optional<QByteArray> boundaryOf(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type = contentType.left(semicolon < 0 ? contentType.size() : semicolon);
    // "multipart/form-data; boundary=xyz" gives "xyz". Another type, no parameters, or an empty or
    // over-long boundary gives nullopt.
    if (type.trimmed().toLower() != "multipart/form-data" || semicolon < 0)
        return std::nullopt;
    const QByteArray boundary = parameter(contentType.mid(semicolon + 1), "boundary");
    if (boundary.isEmpty() || boundary.size() > MaxBoundary)
        return std::nullopt;
    return boundary;
}

Result parse(const QByteArray &body, const QByteArray &boundary)
{
    Result result;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = CrLf + delimiter;

    // The first delimiter opens the body or follows a line break (the
    // editor's form starts with one); `at` is where its dashes begin.
    qsizetype at = 0;
    if (!body.startsWith(delimiter)) {
        at = body.indexOf(nextDelimiter);
        if (at < 0) {
            result.error = QStringLiteral("the body holds no part with the announced boundary");
            return result;
        }
        // Text before the first CRLF and delimiter is skipped: for a body starting "\r\n--xyz",
        // `at` becomes 0 + 2 = 2.
        at += CrLf.size();
    }

    while (true) {
        qsizetype cursor = at + delimiter.size();
        // If the closing delimiter comes first, the result holds no parts and no error.
        if (body.mid(cursor, 2) == "--")
            return result; // the closing delimiter: the body is whole
        while (cursor < body.size() && (body[cursor] == ' ' || body[cursor] == '\t'))
            ++cursor;
        if (body.mid(cursor, 2) != CrLf) {
            result.error = QStringLiteral("the body ends in the middle of a part");
            result.parts.clear();
            return result;
        }
        cursor += CrLf.size();
        // The search starts at the line break that ended the delimiter, so a part with no headers
        // finds its blank line right there. Then headersEnd is cursor - 2, contentStart is cursor
        // + 2, and the header block below is empty.
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", cursor - CrLf.size());
        const qsizetype contentStart = headersEnd + 4;
        // The CRLF before the next delimiter belongs to that delimiter, not to the content.
        const qsizetype contentEnd =
            headersEnd < 0 ? -1 : body.indexOf(nextDelimiter, contentStart);
        if (headersEnd < 0 || contentEnd < 0 || result.parts.size() >= MaxParts) {
            result.error = result.parts.size() >= MaxParts
                               ? QStringLiteral("the body holds too many parts")
                               : QStringLiteral("the body ends in the middle of a part");
            result.parts.clear();
            return result;
        }
        Part part;
        if (!readHeaders(body.mid(cursor, qMax<qsizetype>(0, headersEnd - cursor)), part)) {
            result.error = QStringLiteral("a part has a malformed header");
            result.parts.clear();
            return result;
        }
        part.content = body.mid(contentStart, contentEnd - contentStart);
        result.parts.append(part);
        // Points at the dashes of the delimiter that ended this part.
        at = contentEnd + CrLf.size();
    }
}
} // namespace MultipartForm
