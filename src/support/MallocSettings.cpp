/*
 * Sets glibc's allocator to one arena and no fast bins unless the environment already sets them;
 * with other C libraries it does nothing.
 */
#include "support/MallocSettings.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ksbcc {

void configureMalloc()
{
#if defined(__GLIBC__)
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 1);
    if (!qEnvironmentVariableIsSet("GLIBC_TUNABLES"))
        mallopt(M_MXFAST, 0);
#endif
}

} // namespace ksbcc
