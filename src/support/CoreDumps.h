#pragma once

namespace ksbcc {

// A core dump of the desktop program would hold every server's password in the clear, and the
// start password as typed. Switches dumps off for this process (its core size limit to 0, and
// not dumpable, which also keeps other processes of the same user from reading its memory).
// True when both took.
bool switchOffCoreDumps();

} // namespace ksbcc
