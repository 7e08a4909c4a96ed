/*
 * Doubles a one-second wait for each further wrong entry: five give 16 s, and six would give 32 s
 * but are capped at 30 s.
 */
#include "support/PasswordThrottle.h"

namespace ksbcc {

int passwordWaitMs(int wrongEntries)
{
    if (wrongEntries <= 0)
        return 0;
    qint64 wait = 1000;
    for (int n = 1; n < wrongEntries && wait < kMostPasswordWaitMs; ++n)
        wait *= 2;
    return int(qMin<qint64>(wait, kMostPasswordWaitMs));
}

} // namespace ksbcc
