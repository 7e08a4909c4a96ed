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

// Half a second or so per check here, off the GUI thread: slow for guessing, a moment at a prompt.
constexpr int kPasswordIterations = 600000;
// Fewer than this in a stored digest: not one this program wrote (it never wrote fewer), so a
// settings file edited to make guessing cheap is refused as damaged.
constexpr int kLeastPasswordIterations = 100000;
// A damaged count must not hold the prompt for minutes.
constexpr int kMostPasswordIterations = 10 * kPasswordIterations;

// With a fresh random salt from the system's generator.
QString makePasswordDigest(const QString &password, int iterations = kPasswordIterations);
QString makePasswordDigest(const QString &password, const QByteArray &salt, int iterations);

// Damaged: the stored text is not a digest this program wrote (wrong form, bad base64, sizes or
// an iteration count out of range: below leastIterations or above kMostPasswordIterations); no
// entry matches it.
PasswordCheck checkPasswordDigest(const QString &stored, const QString &entry,
                                  int leastIterations = kLeastPasswordIterations);

// The iteration count of a stored digest; 0 when it has none.
int digestIterations(const QString &stored);

} // namespace ksbcc
