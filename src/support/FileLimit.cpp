#include "support/FileLimit.h"

#include <sys/resource.h>

#include <limits>

namespace ksbcc {

namespace {
long long asNumber(rlim_t value)
{
    if (value == RLIM_INFINITY || value > rlim_t(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<long long>(value);
}
} // namespace

long long raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return openFileLimit();
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit); // a refusal leaves the old limit, which is still usable
    }
    return openFileLimit();
}

long long openFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024; // the usual default
    return asNumber(limit.rlim_cur);
}

} // namespace ksbcc
