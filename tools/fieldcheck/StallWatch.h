#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace fieldcheck {

// Stalls of the GUI thread, seen by a 10 ms timer on it and split by the kernel's account of
// the thread (/proc/thread-self/schedstat): the time it spent runnable but waiting for a CPU is
// the machine's; the rest of a stall (running, or blocked in a call) is the program's. On a
// loaded machine only the program's part says anything about the program.
class StallWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 10;

    explicit StallWatch(QObject *parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }
    // Forgets the stalls seen so far (a new period of measuring begins).
    void reset()
    {
        m_longest = m_longestWait = m_longestProgram = 0;
        m_programPhase = "";
    }
    // What the program is doing now; the longest stalls are credited to it.
    void setPhase(const char *phase) { m_phase = phase; }

    qint64 longestMs() const { return m_longest; }
    qint64 longestWaitMs() const { return m_longestWait; } // of it, waiting for a CPU
    // The longest program's part of a stall, and the step it fell in.
    qint64 longestProgramMs() const { return m_longestProgram; }
    const char *longestProgramPhase() const { return m_programPhase; }

private:
    void probe();
    static qint64 runQueueWaitNs();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastWaitNs = 0;
    const char *m_phase = "";
    const char *m_programPhase = "";
    qint64 m_longest = 0;
    qint64 m_longestWait = 0;
    qint64 m_longestProgram = 0;
};

} // namespace fieldcheck
