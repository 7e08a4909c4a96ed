#pragma once

#include <QList>
#include <QtGlobal>

namespace fieldcheck {

// What this process holds now, from /proc/self.
struct ProcessSample {
    double rssMiB = 0;
    int fds = 0;
    int threads = 0;
};
ProcessSample sampleProcess();

// Slope of the least-squares line through (x, y); 0 with fewer than two distinct x.
double fittedSlope(const QList<double> &x, const QList<double> &y);

} // namespace fieldcheck
