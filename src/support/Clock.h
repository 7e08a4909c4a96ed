#pragma once

#include <QtGlobal>

namespace ksbcc {

// The clock the program measures waits and ages with: milliseconds of a monotonic clock. The
// program reads the steady clock; a test installs a clock of its own and moves it by hand, so
// that what it checks does not depend on how fast a loaded machine happens to run.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;

    // The installed clock (the steady clock unless a test has put another one in).
    static const Clock &instance();

protected:
    // nullptr puts the steady clock back.
    static void setInstance(const Clock *clock);
};

} // namespace ksbcc
