/*
 * Makes and checks salted PBKDF2-SHA256 password digests, each stored as four "$"-separated
 * fields. Making one draws a 16-byte salt from the system generator, derives a 32-byte key and
 * base64-encodes both. Checking splits the stored text and returns Damaged for any field that is
 * malformed or out of range, before any key is derived. Only then is the entry's key derived with
 * the stored salt and count and compared with the stored key in constant time.
 */
#include "support/PasswordDigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace ksbcc {
namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Upper bound on a salt read back from a stored digest, so a damaged settings line cannot make
// each check hash a huge salt.
constexpr int kMostSaltBytes = 1024;

QByteArray deriveKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Aborting on errors makes stray characters fail instead of being skipped. Text that is not
// Latin-1 is turned into "?" by toLatin1, which also fails, so an edited field reads as Damaged.
QByteArray fromStrictBase64(const QString &text, bool *ok)
{
    const auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    *ok = result.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
    return result.decoded;
}

// Takes as long whatever the first differing byte.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // In checkPasswordDigest both sides are kKeyBytes long, so there this early return never runs.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a.at(i)) ^ uchar(b.at(i));
    return diff == 0;
}

} // namespace

QString makePasswordDigest(const QString &password, int iterations)
{
    // Four 32-bit words give the 16 salt bytes; fillRange fills the whole array.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return makePasswordDigest(password, QByteArray(reinterpret_cast<const char *>(words), sizeof words),
                              iterations);
}

QString makePasswordDigest(const QString &password, const QByteArray &salt, int iterations)
{
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(deriveKey(password, salt, iterations).toBase64());
}

int digestIterations(const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    bool ok = false;
    // Any other shape, any other scheme or a count that is not a number gives 0. Unlike
    // checkPasswordDigest, this applies no range check to the count.
    const int iterations = parts.size() == 4 && parts.at(0) == kScheme ? parts.at(1).toInt(&ok) : 0;
    return ok ? iterations : 0;
}

PasswordCheck checkPasswordDigest(const QString &stored, const QString &entry, int leastIterations)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return PasswordCheck::Damaged;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // With the default floor, a stored count of 50000 is Damaged. qMax(1, …) still refuses a count
    // of 0 or less when a caller passes 0 as the floor.
    if (!ok || iterations < qMax(1, leastIterations) || iterations > kMostPasswordIterations)
        return PasswordCheck::Damaged;
    const QByteArray salt = fromStrictBase64(parts.at(2), &ok);
    if (!ok || salt.isEmpty() || salt.size() > kMostSaltBytes)
        return PasswordCheck::Damaged;
    const QByteArray key = fromStrictBase64(parts.at(3), &ok);
    if (!ok || key.size() != kKeyBytes)
        return PasswordCheck::Damaged;
    return sameBytes(deriveKey(entry, salt, iterations), key) ? PasswordCheck::Match
                                                              : PasswordCheck::Mismatch;
}

} // namespace ksbcc
