#pragma once

// What the benchmarks read of their own CPU use, on Linux.
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace bench {

inline double seconds(const timeval &t)
{
    return t.tv_sec + t.tv_usec / 1e6;
}

// CPU time of the calling thread.
inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A reading of the process's (all threads') and the calling thread's use; differences of two
// readings are what happened between them.
struct CpuUsage
{
    double processCpu = 0;    // user and kernel, all threads
    double processKernel = 0; // kernel only, all threads
    double threadCpu = 0;     // the calling thread
    long processSwitches = 0; // context switches, voluntary or not
    long threadSwitches = 0;

    static CpuUsage now()
    {
        rusage self{};
        rusage thread{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_THREAD, &thread);
        CpuUsage u;
        u.processCpu = seconds(self.ru_utime) + seconds(self.ru_stime);
        u.processKernel = seconds(self.ru_stime);
        u.threadCpu = threadCpuSeconds();
        u.processSwitches = self.ru_nvcsw + self.ru_nivcsw;
        u.threadSwitches = thread.ru_nvcsw + thread.ru_nivcsw;
        return u;
    }

    CpuUsage operator-(const CpuUsage &o) const
    {
        return {processCpu - o.processCpu, processKernel - o.processKernel, threadCpu - o.threadCpu,
                processSwitches - o.processSwitches, threadSwitches - o.threadSwitches};
    }
    CpuUsage operator+(const CpuUsage &o) const
    {
        return {processCpu + o.processCpu, processKernel + o.processKernel, threadCpu + o.threadCpu,
                processSwitches + o.processSwitches, threadSwitches + o.threadSwitches};
    }
};

// CPU time (user and kernel) of another process so far, e.g. a child serving the benchmark; 0
// when it cannot be read.
inline double processCpuSeconds(long long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", pid);
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The command name in parentheses may hold blanks: fields are counted after its end.
    const char *end = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long user = 0;
    unsigned long long kernel = 0;
    if (!end || std::sscanf(end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &kernel) != 2)
        return 0;
    return double(user + kernel) / double(sysconf(_SC_CLK_TCK));
}

inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace bench
