/*
 * Hands a PIN e-mail to sendmail as a child process. It builds the headers and a UTF-8 body,
 * writes them to the process's standard input, and closes the pipe. It then waits, and turns a
 * failed start, a timeout or a nonzero exit into an error text.
 */
#include "server/PinMail.h"
#include <QProcess>

namespace PinMail {
QString send(const QString &sendmailPath, const QString &address, const QString &userName,
             const QString &pin)
{
    const QString message =
        QStringLiteral(
            "To: %1\r\n"
            "Subject: Your Corvessa community PIN\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "\r\n"
            "Welcome to the Corvessa community, %2.\r\n"
            "\r\n"
            "Your PIN is %3. Enter it with your user name in Corvessa Mapper to log in.\r\n")
            .arg(address, userName, pin);
    QProcess sendmail;
    // -i keeps a line holding a single dot from ending the message early.
    sendmail.start(sendmailPath, {QStringLiteral("-i"), QStringLiteral("--"), address});
    if (!sendmail.waitForStarted(5000))
        return QStringLiteral("%1 could not be started: %2")
            .arg(sendmailPath, sendmail.errorString());
    sendmail.write(message.toUtf8());
    // Closing standard input is how sendmail learns the message is complete; without it the wait
    // below would run into its timeout.
    sendmail.closeWriteChannel();
    if (!sendmail.waitForFinished(15000)) {
        // After a timeout the process is killed and briefly waited for, so it does not outlive
        // this QProcess.
        sendmail.kill();
        sendmail.waitForFinished(1000);
        return QStringLiteral("%1 did not finish").arg(sendmailPath);
    }
    if (sendmail.exitStatus() != QProcess::NormalExit || sendmail.exitCode() != 0)
        return QStringLiteral("%1 failed with exit code %2")
            .arg(sendmailPath)
            .arg(sendmail.exitCode());
    return {};
}
} // namespace PinMail
