#pragma once
#include <QByteArray>
// Watches the bytes of one connection as they arrive, request by request,
// and says no before a body too large for the server is ever held in memory:
// the HTTP layer would otherwise gather a whole body, however big, before
// the endpoint could refuse it.
class RequestSizeGate
{
public:
    enum class Verdict { Pass, BodyTooLarge, HeadTooLarge, LengthRequired, Malformed };
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;

    explicit RequestSizeGate(qint64 maxBodyBytes) : m_maxBody(maxBodyBytes) {}
    // Feeds the next bytes of the stream; once a verdict is not Pass, it stays.
    Verdict feed(const char *data, qint64 size);
    Verdict verdict() const { return m_verdict; }
    // The first line of the latest request head seen whole (for the log).
    QByteArray requestLine() const { return m_requestLine; }

private:
    Verdict judgeHead();

    qint64 m_maxBody;
    QByteArray m_head;     // the head of the request now arriving
    qint64 m_bodyLeft = 0; // bytes of the current body still to come
    Verdict m_verdict = Verdict::Pass;
    QByteArray m_requestLine;
};
