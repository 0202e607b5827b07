#pragma once
#include <QString>
// Sends a new account's PIN to its e-mail address through the system's
// sendmail. The address goes in as one argument after "--" and has been
// checked for line breaks, so it can neither add an option nor a header.
namespace PinMail {
// An error text, or "" when sendmail took the message.
QString send(const QString &sendmailPath, const QString &address, const QString &userName,
             const QString &pin);
} // namespace PinMail
