#pragma once

#include <functional>

namespace fieldcheck {

// Lets the event loop run for `ms` (the program keeps working: timers, sockets, painting).
void runFor(int ms);

// Runs the event loop in steps of `stepMs` until `done` holds or `ms` have passed; says whether
// it holds. Always bounded, whatever the servers do.
bool waitFor(const std::function<bool()> &done, int ms, int stepMs = 20);

} // namespace fieldcheck
