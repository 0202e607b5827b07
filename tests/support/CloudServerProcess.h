#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A corvessa-cloud process of the test's own, on 127.0.0.1. It is stopped
// (killed when it does not end by itself) whenever the object goes, so a
// failed check never leaves a server behind. The test target names the
// executable in CORVESSA_CLOUD_PATH.
class CloudServerProcess
{
public:
    static constexpr int StartWaitMs = 30000;

    CloudServerProcess() = default;
    CloudServerProcess(const CloudServerProcess &) = delete;
    CloudServerProcess &operator=(const CloudServerProcess &) = delete;
    ~CloudServerProcess() { kill(); }

    static QString executable() { return QStringLiteral(CORVESSA_CLOUD_PATH); }

    // Arguments for a server on a free port of 127.0.0.1 keeping its data in
    // the SQLite file `databasePath`, followed by `more`.
    static QStringList arguments(const QString &databasePath, const QStringList &more = {})
    {
        return QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                           QStringLiteral("--database"), QStringLiteral("sqlite:") + databasePath} +
               more;
    }

    // Starts the server and waits for the line that names its address; false
    // (with failure() saying why) when it exits or stays silent instead.
    bool start(const QStringList &arguments)
    {
        kill();
        m_baseUrl.clear();
        m_failure.clear();
        m_stderr.clear();
        m_process.start(executable(), arguments);
        if (!m_process.waitForStarted(StartWaitMs))
            return fail(QStringLiteral("did not start: ") + m_process.errorString());
        const QDeadlineTimer deadline(StartWaitMs);
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return fail(QStringLiteral("named no address; it said: ") +
                            QString::fromUtf8(m_process.readAllStandardError()));
            m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        static const QRegularExpression serving(
            QStringLiteral("^corvessa-cloud: serving (http://127\\.0\\.0\\.1:[0-9]+/) from "));
        const QRegularExpressionMatch match = serving.match(line);
        if (!match.hasMatch())
            return fail(QStringLiteral("began with another line: ") + line);
        m_baseUrl = match.captured(1);
        return true;
    }

    QString baseUrl() const { return m_baseUrl; }
    QString failure() const { return m_failure; }
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QProcess &process() { return m_process; }

    // Asks the server to end as an operator would (SIGTERM) and waits; true
    // when it finished on its own with exit code 0.
    bool terminate()
    {
        if (!isRunning())
            return false;
        m_process.terminate();
        if (!m_process.waitForFinished(StartWaitMs)) {
            kill();
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // Ends the server at once, as a power cut would (SIGKILL), and waits.
    void kill()
    {
        if (!isRunning())
            return;
        m_process.kill();
        m_process.waitForFinished(StartWaitMs);
    }

    // All the server wrote to standard error so far: the request log.
    QByteArray standardError()
    {
        m_stderr += m_process.readAllStandardError();
        return m_stderr;
    }

private:
    bool fail(const QString &why)
    {
        m_failure = QStringLiteral("corvessa-cloud ") + why;
        kill();
        return false;
    }

    QProcess m_process;
    QString m_baseUrl;
    QString m_failure;
    QByteArray m_stderr;
};
