/*
 * Clock::instance returns the clock a test installed through setInstance, or else one steady clock
 * started on its first use.
 */
#include "support/Clock.h"

#include <QElapsedTimer>

#include <atomic>

namespace ksbcc {

namespace {

class SteadyClock : public Clock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

const SteadyClock &steadyClock()
{
    static const SteadyClock clock;
    return clock;
}

std::atomic<const Clock *> g_installed{nullptr};

} // namespace

const Clock &Clock::instance()
{
    // The acquire pairs with the release in setInstance, so a clock installed on another thread is
    // seen fully built.
    const Clock *installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : steadyClock();
}

void Clock::setInstance(const Clock *clock)
{
    g_installed.store(clock, std::memory_order_release);
}

} // namespace ksbcc
