#pragma once

#include "support/PasswordDigest.h"

#include <QString>
#include <optional>

namespace ksbcc {

// The password that guards the start, kept in the per-user settings as a digest under
// "PasswordDigest". The base64 text under "AP" that earlier versions wrote is still accepted
// and is replaced by a digest the first time it matches.

// Whether the start asks for a password.
bool applicationPasswordSet();

// Checks an entry against the stored password; with none stored every entry matches. A right
// entry against a digest of fewer iterations than kPasswordIterations stores it anew. Takes a
// good part of a second: not on the GUI thread.
PasswordCheck checkApplicationPassword(const QString &entry);

// Stores a new password ("" removes the protection) and gives the stored text ("" for none).
// Nothing when the settings could not be written: the old password is then still in force.
std::optional<QString> storeApplicationPassword(const QString &password);

} // namespace ksbcc
