/*
 * Reads process figures from Linux /proc and sums them into plain values. It takes memory and
 * threads from status, CPU time from stat, and descriptors from fd. It also reads a thread's
 * schedstat and the machine's load. An unreadable file gives an empty read, so its fields stay 0.
 * fittedSlope is an independent least-squares fit.
 */
#include "ProcessSample.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fieldcheck {

namespace {

QString procPath(qint64 pid, const char *entry)
{
    // Example: pid 1234 with "stat" gives /proc/1234/stat; pid 0 gives /proc/self/stat.
    return (pid > 0 ? QStringLiteral("/proc/%1/").arg(pid) : QStringLiteral("/proc/self/")) + QLatin1String(entry);
}

QByteArray readProc(qint64 pid, const char *entry)
{
    QFile file(procPath(pid, entry));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ProcessSample sampleProcess(qint64 pid)
{
    ProcessSample sample;
    for (const QByteArray &line : readProc(pid, "status").split('\n')) {
        // "VmRSS:   20480 kB" simplifies to "VmRSS: 20480 kB"; field 1 is 20480, which gives 20
        // MiB.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (line.startsWith("VmRSS:"))
            sample.rssMiB = fields.value(1).toDouble() / 1024; // kB
        else if (line.startsWith("Threads:"))
            sample.threads = fields.value(1).toInt();
    }
    // stat: the command name in parentheses may hold blanks; utime and stime are the 12th and
    // 13th fields after it, in clock ticks.
    const QByteArray stat = readProc(pid, "stat");
    // Skipping ") " makes field 0 the process state, so utime and stime are indices 11 and 12.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Clock ticks per second; if sysconf fails, cpuSeconds stays 0.
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks > 0)
        sample.cpuSeconds = double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(ticks);
    // Listing our own descriptors holds one more while it runs.
    sample.fds = int(QDir(procPath(pid, "fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size())
        - (pid > 0 ? 0 : 1);
#if defined(__GLIBC__)
    // mallinfo2 describes only the calling process's heap, so it is read only for pid 0. In-use
    // memory counts arena allocations plus mmapped blocks.
    if (pid <= 0) {
        const struct mallinfo2 heap = mallinfo2();
        sample.heapInUseMiB = double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
        sample.heapFreeMiB = double(heap.fordblks) / (1024 * 1024);
    }
#endif
    return sample;
}

ThreadTimes mainThreadTimes(qint64 pid)
{
    // Field 0 is nanoseconds spent running, field 1 nanoseconds spent waiting on a run queue.
    const QList<QByteArray> fields = readProc(pid, "schedstat").trimmed().split(' ');
    return {fields.value(0).toLongLong(), fields.value(1).toLongLong()};
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// Uses the shorter list's length. Example: x {0,1,2}, y {1,3,5}: means 1 and 3, sxy 4, sxx 2, so
// the slope is 2. All-equal x gives sxx 0 and a slope of 0.
double fittedSlope(const QList<double> &x, const QList<double> &y)
{
    const qsizetype n = qMin(x.size(), y.size());
    if (n < 2)
        return 0;
    double mx = 0, my = 0;
    for (qsizetype i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

} // namespace fieldcheck
