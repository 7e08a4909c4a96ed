/*
 * Measures GUI-thread stalls as the lateness of a precise 10 ms timer and subtracts the thread's
 * run-queue wait to get the program's part. start() sets the clock and the wait baseline that
 * probe() compares against.
 */
#include "StallWatch.h"

#include <QFile>

namespace fieldcheck {

StallWatch::StallWatch(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::probe);
}

void StallWatch::start()
{
    m_clock.start();
    m_lastWaitNs = runQueueWaitNs();
    m_timer.start(kPeriodMs);
}

// Second field of schedstat: nanoseconds spent runnable on a run queue.
qint64 StallWatch::runQueueWaitNs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(1).toLongLong();
}

void StallWatch::probe()
{
    // Example: a tick 130 ms after the last one gives a gap of 120; if the wait grew 30 ms, the
    // program's part is 90.
    const qint64 gap = m_clock.restart() - kPeriodMs;
    const qint64 waitNs = runQueueWaitNs();
    const qint64 waitMs = (waitNs - m_lastWaitNs) / 1000000;
    m_lastWaitNs = waitNs;
    if (gap > m_longest) {
        m_longest = gap;
        // Capped at the gap, because the wait accumulated over the whole interval can exceed the
        // lateness alone.
        m_longestWait = qMin(gap, waitMs);
    }
    const qint64 program = gap - waitMs;
    if (program > m_longestProgram) {
        m_longestProgram = program;
        m_programPhase = m_phase;
    }
}

} // namespace fieldcheck
