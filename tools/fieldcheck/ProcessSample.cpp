#include "ProcessSample.h"

#include <QDir>
#include <QFile>

namespace fieldcheck {

ProcessSample sampleProcess()
{
    ProcessSample sample;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (line.startsWith("VmRSS:"))
                sample.rssMiB = fields.value(1).toDouble() / 1024; // kB
            else if (line.startsWith("Threads:"))
                sample.threads = fields.value(1).toInt();
        }
    }
    // The listing itself holds one descriptor while it runs.
    sample.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size()) - 1;
    return sample;
}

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
