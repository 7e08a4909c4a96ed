#pragma once

namespace ksbcc {

// Call before any thread starts. Settings named in the environment (MALLOC_ARENA_MAX,
// GLIBC_TUNABLES) are left to rule.
//
// One arena: pictures decoded on a pool thread are freed on the GUI thread into the pool
// thread's own arena, which then grows in steps to a high-water mark that is never given back:
// over an hour of live video that looks like a leak. The few threads hardly contend for one.
//
// No fast bins: small blocks freed by another thread (a refresh drops a tree of a hundred
// thousand nodes on the disposal thread) would wait in them unmerged until the GUI thread's next
// large allocation merged them all in one go, a stall of 5-10 ms at the start of a refresh.
// Without them each free merges its own block on the thread that frees it.
void configureMalloc();

} // namespace ksbcc
