#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ksbcc {

// Runs work on one thread kept for freeing what the GUI thread has let go of (a dropped tree,
// an emptied list): a fleet's worth of small objects takes tens of milliseconds to free.
// Jobs run in the order given.
void runOnDisposalThread(std::function<void()> job);

// Frees the value on the disposal thread. Nothing else may point into it.
template <typename T>
void disposeElsewhere(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    runOnDisposalThread([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace ksbcc
