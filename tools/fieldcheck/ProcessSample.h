#pragma once

#include <QList>
#include <QtGlobal>

namespace fieldcheck {

// What a process holds now, from /proc.
struct ProcessSample {
    double rssMiB = 0;
    int fds = 0;
    int threads = 0;
    double cpuSeconds = 0; // user and system time of all its threads so far
    // This process only: what malloc hands out, and what it holds free without giving it back
    // to the system (memory that grows with nothing in use is this, not a leak).
    double heapInUseMiB = 0;
    double heapFreeMiB = 0;
};
// `pid` 0: this process.
ProcessSample sampleProcess(qint64 pid = 0);

// The kernel's account of a process's main thread (/proc/PID/schedstat): nanoseconds it ran,
// and nanoseconds it was runnable but waited for a CPU (the machine's part of any delay).
struct ThreadTimes {
    qint64 runNs = 0;
    qint64 waitNs = 0;
};
ThreadTimes mainThreadTimes(qint64 pid = 0);

// The machine's 1-minute load average.
double loadAverage();

// Slope of the least-squares line through (x, y); 0 with fewer than two distinct x.
double fittedSlope(const QList<double> &x, const QList<double> &y);

} // namespace fieldcheck
