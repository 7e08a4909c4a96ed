#pragma once

namespace ksbcc {

// Pictures decoded on a pool thread are freed on the GUI thread into the pool thread's own malloc
// arena, which then grows in steps to a high-water mark that is never given back: over an hour
// of live video that looks like a leak. One arena for the whole program keeps its memory flat;
// the few threads hardly contend for it. Call before any thread starts. An explicit
// MALLOC_ARENA_MAX in the environment is left to rule.
void useOneMallocArena();

} // namespace ksbcc
