#pragma once

// The longest stall of the GUI thread, seen by a 10 ms timer on it. Beside it an idle
// reference thread sleeps 10 ms at a time: its longest oversleep is what the machine itself
// (a busy or paused virtual CPU) added, with no work of the program's in the way.
#include "CpuUsage.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace bench {

class StallProbe
{
public:
    static constexpr int periodMs = 10;

    // shown: how many pictures the program has shown so far.
    explicit StallProbe(std::function<qint64()> shown)
        : m_shown(std::move(shown))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { probe(); });
        m_clock.start();
        m_reference = std::thread([this] { referenceLoop(); });
    }
    ~StallProbe()
    {
        m_stop = true;
        m_reference.join();
    }

    // Counts from now on, keeping what was seen before (the benchmark pauses between periods).
    // Paused, its timer does not run: at 100 ticks a second it costs the GUI thread about as
    // many wake-ups as a hundred pictures a second do.
    void resume()
    {
        m_last = m_clock.elapsed();
        m_lastCpu = threadCpuSeconds();
        m_lastShown = m_shown();
        m_resumedAt = m_last;
        m_measuring = true;
        m_timer.start(periodMs);
    }
    void pause()
    {
        m_measuring = false;
        m_timer.stop();
    }

    qint64 longestMs() const { return m_longest; }
    // How long the GUI thread itself ran during its longest stall.
    double longestBusyMs() const { return m_longestBusyMs; }
    // How many pictures were shown during it: a backlog worked off, or none at all.
    qint64 longestShown() const { return m_longestShown; }
    // When it ended, counted from the resume() before it.
    qint64 longestAfterResumeMs() const { return m_longestAfterResume; }
    qint64 referenceLongestMs() const { return m_referenceLongest; }
    // The reference thread's own use so far (the benchmark leaves it out of the program's).
    CpuUsage referenceUsage() const
    {
        std::lock_guard lock(m_referenceMutex);
        return m_referenceUsage;
    }

private:
    void probe()
    {
        const qint64 now = m_clock.elapsed();
        const double cpu = threadCpuSeconds();
        const qint64 shown = m_shown();
        if (m_measuring && now - m_last - periodMs > m_longest) {
            m_longest = now - m_last - periodMs;
            m_longestBusyMs = (cpu - m_lastCpu) * 1000;
            m_longestShown = shown - m_lastShown;
            m_longestAfterResume = now - m_resumedAt;
        }
        m_last = now;
        m_lastCpu = cpu;
        m_lastShown = shown;
    }

    void referenceLoop()
    {
        using namespace std::chrono;
        while (!m_stop) {
            const auto before = steady_clock::now();
            std::this_thread::sleep_for(milliseconds(periodMs));
            const qint64 over = duration_cast<milliseconds>(steady_clock::now() - before).count() - periodMs;
            if (m_measuring)
                m_referenceLongest = std::max<qint64>(m_referenceLongest, over);
            // Its share of the process's figures only: the GUI thread's own stay untouched.
            CpuUsage own;
            own.processCpu = threadCpuSeconds();
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            own.processKernel = seconds(usage.ru_stime);
            own.processSwitches = usage.ru_nvcsw + usage.ru_nivcsw;
            std::lock_guard lock(m_referenceMutex);
            m_referenceUsage = own;
        }
    }

    std::function<qint64()> m_shown;
    qint64 m_lastShown = 0;
    qint64 m_longestShown = 0;
    qint64 m_resumedAt = 0;
    qint64 m_longestAfterResume = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_lastCpu = 0;
    qint64 m_longest = 0;
    double m_longestBusyMs = 0;
    std::atomic<bool> m_measuring{false};
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_referenceLongest{0};
    mutable std::mutex m_referenceMutex;
    CpuUsage m_referenceUsage;
    std::thread m_reference;
};

} // namespace bench
