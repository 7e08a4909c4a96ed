#pragma once

#include <QByteArray>
#include <QString>

namespace ksbcc {

// A salted PBKDF2-SHA256 digest of a password, kept as one line of text:
// "pbkdf2-sha256$" iterations "$" salt (base64) "$" derived key (base64).
// The iteration count travels with the digest, so a later default can differ.

enum class PasswordCheck
{
    Match,
    Mismatch,
    Damaged
};

// A fraction of a second per check here: slow for guessing, hardly noticed at a prompt.
constexpr int kPasswordIterations = 100000;

// With a fresh random salt from the system's generator.
QString makePasswordDigest(const QString &password, int iterations = kPasswordIterations);
QString makePasswordDigest(const QString &password, const QByteArray &salt, int iterations);

// Damaged: the stored text is not a digest this program wrote (wrong form, bad base64, sizes or
// an iteration count out of range); no entry matches it.
PasswordCheck checkPasswordDigest(const QString &stored, const QString &entry);

} // namespace ksbcc
