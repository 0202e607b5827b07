/*
 * Scans a connection's bytes one request at a time. feed gathers each head up to its blank line.
 * judgeHead reads the Content-Length, checks it, and sets how many body bytes follow. feed then
 * skips that many bytes before looking for the next head, so only heads are ever held in memory.
 */
#include "server/RequestSizeGate.h"
#include <QList>

RequestSizeGate::Verdict RequestSizeGate::feed(const char *data, qint64 size)
{
    qint64 at = 0;
    while (m_verdict == Verdict::Pass && at < size) {
        if (m_bodyLeft > 0) {
            // Body bytes are only counted off, never stored; a chunk may end mid-body, and the
            // rest is skipped on later calls.
            const qint64 taken = qMin(m_bodyLeft, size - at);
            m_bodyLeft -= taken;
            at += taken;
            continue;
        }
        // Blank lines between requests are allowed and skipped.
        if (m_head.isEmpty() && (data[at] == '\r' || data[at] == '\n')) {
            ++at;
            continue;
        }
        const char *start = data + at;
        const qint64 available = size - at;
        // Read up to the end of the head, looking back over what came before.
        const qsizetype before = m_head.size();
        // The cap leaves room for the four-byte terminator after a head of exactly MaxHeadBytes,
        // and anything beyond it is never appended.
        m_head.append(start, qMin<qint64>(available, MaxHeadBytes + 4 - before));
        // The search starts three bytes back, so a terminator split across calls, such as "\r\n"
        // and then "\r\n", is still found.
        const qsizetype end = m_head.indexOf("\r\n\r\n", qMax<qsizetype>(0, before - 3));
        if (end < 0) {
            if (m_head.size() > MaxHeadBytes) {
                m_requestLine = m_head.left(m_head.indexOf('\r')).left(1024);
                m_verdict = Verdict::HeadTooLarge;
            }
            // No terminator yet: the whole chunk now sits in m_head, so nothing is left to scan in
            // it.
            at = size;
            continue;
        }
        // These are the bytes of this chunk up to the end of the terminator. For example, with
        // before = 10 and the terminator at 12, six bytes of the chunk are used.
        const qsizetype consumedHere = end + 4 - before;
        // Keeping the final CRLF ends the last header line like every other one.
        m_head.truncate(end + 2);
        m_verdict = judgeHead();
        m_head.clear();
        at += consumedHere;
    }
    return m_verdict;
}

RequestSizeGate::Verdict RequestSizeGate::judgeHead()
{
    m_requestLine.clear();
    if (m_head.size() > MaxHeadBytes)
        return Verdict::HeadTooLarge;
    const QList<QByteArray> lines = m_head.split('\n');
    m_requestLine = lines.value(0).trimmed();
    bool haveLength = false;
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return Verdict::LengthRequired; // the editor always says how long a body is
        if (name != "content-length")
            continue;
        bool ok = false;
        const qint64 given = value.toLongLong(&ok);
        // This refuses non-numbers, negatives, an explicit '+', and a second Content-Length that
        // disagrees; a repeated equal value is accepted.
        if (!ok || given < 0 || value.startsWith('+') || (haveLength && given != length))
            return Verdict::Malformed;
        haveLength = true;
        length = given;
    }
    // A head without Content-Length keeps length 0, meaning no body follows.
    if (length > m_maxBody)
        return Verdict::BodyTooLarge;
    m_bodyLeft = length;
    return Verdict::Pass;
}
