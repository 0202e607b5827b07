/*
 * Turns a PIN into a stored record and checks an offered PIN against one. digest draws a fresh
 * random salt and runs PBKDF2 with SHA-256 through derive. matches re-derives with the stored salt
 * and rounds, then compares every byte without stopping at the first difference. newPin and
 * randomBytes both draw from the system random generator.
 */
#include "server/PinDigest.h"
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace PinDigest {
namespace {
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;

QByteArray derive(const QString &pin, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt,
                                              rounds, DigestBytes);
}
} // namespace

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QString newPin()
{
    // The number is zero-padded to six digits, so a draw of 4217 becomes "004217" and every PIN
    // has the same length.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                    QLatin1Char('0'));
}

Stored digest(const QString &pin, int rounds)
{
    Stored stored;
    stored.salt = randomBytes(SaltBytes);
    stored.rounds = rounds;
    stored.digest = derive(pin, stored.salt, rounds);
    return stored;
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Sizes differ only when the digest length differs, which says nothing about the PIN, so an
    // early return here is allowed.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool matches(const QString &pin, const Stored &stored)
{
    // An unset record, with no rounds, salt or digest, never matches any PIN, not even one whose
    // derivation would come out empty.
    if (stored.rounds <= 0 || stored.salt.isEmpty() || stored.digest.isEmpty())
        return false;
    return equalInConstantTime(derive(pin, stored.salt, stored.rounds), stored.digest);
}
} // namespace PinDigest
