#pragma once

#include <QtGlobal>

namespace ksbcc {

// How much of a thread's time decoding pictures in place may take. Decoding a small picture
// where it arrives saves two thread hand-offs (and their wake-ups), which cost more than the
// decode itself; but a burst of arrivals (a backlog after a network hiccup) must not freeze the
// window, so the time is metered: a leaky bucket holding at most burstNs, refilled at share of
// the time that passes. Times are in nanoseconds: the refill's on any steady clock, a decode's
// cost in the thread's own CPU time (so that time it sat preempted does not count).
class DecodeBudget
{
public:
    // Sized for a wall of grid windows: at a thousand small pictures a second their decodes take
    // about a third of the thread, and the windows' clocks tick together, so one turn brings a
    // reply from each (sixteen windows' worth is about 7 ms). Past the budget a picture costs
    // hand-offs worth half a decode again.
    static constexpr double defaultShare = 0.4;
    static constexpr qint64 defaultBurstNs = 8'000'000;

    explicit DecodeBudget(double share = defaultShare, qint64 burstNs = defaultBurstNs);

    // Whether a decode may start now.
    bool allows(qint64 nowNs);
    // A decode in place ran this long (CPU time).
    void spend(qint64 ns);

private:
    void refill(qint64 nowNs);

    double m_share;
    qint64 m_burstNs;
    qint64 m_creditNs;
    qint64 m_lastNs = -1;
};

} // namespace ksbcc
