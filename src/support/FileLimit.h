#pragma once

namespace ksbcc {

// Every query in flight holds a socket, and a session often starts with a soft limit on open
// files far below what a large fleet needs.

// Raises the soft limit on open files to the hard limit; returns the soft limit in force after.
long long raiseOpenFileLimit();
// The soft limit on open files in force now (no limit: a very large number).
long long openFileLimit();

} // namespace ksbcc
