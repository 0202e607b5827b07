#pragma once
#include <QByteArray>
#include <QString>
// PINs never rest in the clear: each is kept as a salted PBKDF2 digest, and
// a PIN offered at log-in is compared with it in constant time.
namespace PinDigest {
struct Stored
{
    QByteArray salt;
    QByteArray digest;
    int rounds = 0;
};
// Rounds for new digests. A 6-digit PIN is guessed by trying, not by
// reversing the digest; the log-in pause is what stops guessing, and the
// rounds only slow down someone who has stolen the database.
constexpr int DefaultRounds = 20000;

QString newPin(); // six random digits
Stored digest(const QString &pin, int rounds = DefaultRounds);
bool matches(const QString &pin, const Stored &stored);
bool equalInConstantTime(const QByteArray &a, const QByteArray &b);
QByteArray randomBytes(int count);
} // namespace PinDigest
