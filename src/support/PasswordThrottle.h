#pragma once

#include <QtGlobal>

namespace ksbcc {

// How long a password prompt takes no entry after the n-th wrong one in a row: 1 s after the
// first, doubling each time, at most 30 s. Guessing through the prompt gets slow quickly, while
// a slip costs a second.
constexpr int kMostPasswordWaitMs = 30 * 1000;
int passwordWaitMs(int wrongEntries);

} // namespace ksbcc
