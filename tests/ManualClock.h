#pragma once

#include "support/Clock.h"

// A clock the test moves by hand; installed for as long as it lives.
class ManualClock : public ksbcc::Clock
{
public:
    explicit ManualClock(qint64 startMs = 1000000)
        : m_now(startMs)
    {
        setInstance(this);
    }
    ~ManualClock() override { setInstance(nullptr); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now;
};
