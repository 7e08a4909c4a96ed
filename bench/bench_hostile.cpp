// Broken and hostile servers against the status time-out: one status query per kind of failure,
// then one refresh of all of them. The fleet runs on its own thread. Prints, per query, its wall
// time against the time-out (the ratio an operator waits for a broken server) and the longest
// stall of this thread seen by a 10 ms probe timer, with the CPU time this thread spent in it.
#include "FleetThread.h"
#include "fleet/ServerRefresh.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace ksbcc;

namespace {

constexpr int kTimeoutMs = 1500;
// The minimum rate set on every client here, printed as 1024 bytes within a window as long as the
// time-out.
constexpr MinimumRate kRate{1024, kTimeoutMs};

// There is one server for each failure kind. main builds the fleet from this list in order and
// then pairs description.servers.at(i) with fleet.addresses().at(i).
const fleetsim::Failure kFailures[] = {
    fleetsim::Failure::None,  fleetsim::Failure::Refuse,    fleetsim::Failure::Hang,
    fleetsim::Failure::Unauthorized, fleetsim::Failure::Garbage, fleetsim::Failure::Cut,
    fleetsim::Failure::Drip,  fleetsim::Failure::DripBody,  fleetsim::Failure::HugeBody,
    fleetsim::Failure::HugeHeaders, fleetsim::Failure::RedirectLoop,
};

// Counts only the CPU time of the calling thread, in whole milliseconds with the nanoseconds cut
// off. For example, 2 s and 999999999 ns gives 2999.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The longest gap between ticks of a 10 ms timer, and the CPU time this thread ran inside it.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // On each tick the gap since the previous tick is measured. When it is the longest so far,
        // the thread's CPU time across that same gap is kept with it. A busy time close to the gap
        // means the thread was computing for the whole stall; a much smaller one means it was not
        // running.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceTick.restart();
            const qint64 cpu = threadCpuMs();
            if (gap > m_longest) {
                m_longest = gap;
                m_busyInLongest = cpu - m_cpuAtTick;
            }
            // The CPU baseline moves on every tick, so a busy time covers exactly one gap.
            m_cpuAtTick = cpu;
        });
        // These baselines are taken at construction, so the first gap is measured from when the
        // probe was created.
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        // A precise 10 ms timer means that a gap well above 10 ms is a stall of this thread, not
        // timer slack.
        m_timer.start(10);
    }
    qint64 longestMs() const { return m_longest; }
    qint64 busyInLongestMs() const { return m_busyInLongest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_cpuAtTick = 0;
    qint64 m_longest = 0;
    qint64 m_busyInLongest = 0;
};

fleetsim::ServerState server(fleetsim::Failure failure)
{
    fleetsim::ServerState s;
    s.name = fleetsim::failureName(failure);
    s.user = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.systemName = QStringLiteral("System ") + s.name;
    s.version = QStringLiteral("5.3.0.1854");
    s.failure = failure;
    s.dripIntervalMs = 1000; // one byte a second
    // Only the HugeBody server sends 200 MiB; every other server gets 8 MiB.
    s.hugeBytes = failure == fleetsim::Failure::HugeBody ? 200LL * 1024 * 1024 : 8LL * 1024 * 1024;
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    fleetsim::FleetSpec description;
    for (fleetsim::Failure failure : kFailures)
        description.servers.append(server(failure));
    fleetsim::FleetThread fleet;
    QString error;
    if (!fleet.start(description, &error)) {
        std::fprintf(stderr, "fleet: %s\n", qPrintable(error));
        return 1;
    }

    std::printf("status time-out %d ms, minimum rate %lld bytes in %d ms\n", kTimeoutMs, (long long)kRate.bytes,
                kRate.windowMs);
    std::printf("%-15s %8s %9s %11s %9s\n", "failure", "ms", "/time-out", "stall ms", "busy ms");
    double worstRatio = 0;
    // Each server gets a fresh client and a fresh probe, so each row's stall covers that one query
    // alone.
    for (int i = 0; i < description.servers.size(); ++i) {
        HttpClient client;
        client.setMinimumRate(kRate);
        StallProbe probe;
        QElapsedTimer wall;
        wall.start();
        const StatusReport report = QueryServer(client, fleet.addresses().at(i), QStringLiteral("admin"),
                                                QStringLiteral("pw"), kTimeoutMs, ParseAll);
        const qint64 took = wall.elapsed();
        // For example, a query that took 1650 ms gives 1650 / 1500 = 1.10.
        const double ratio = double(took) / kTimeoutMs;
        // The healthy server is left out, so worstRatio reflects broken servers only.
        if (description.servers.at(i).failure != fleetsim::Failure::None)
            worstRatio = qMax(worstRatio, ratio);
        std::printf("%-15s %8lld %9.2f %11lld %9lld   status %d\n", qPrintable(description.servers.at(i).name),
                    (long long)took, ratio, (long long)probe.longestMs(), (long long)probe.busyInLongestMs(),
                    report.status);
    }

    QTemporaryDir dir;
    ServerTreeModel tree;
    CameraListModel cameras;
    AppState state;
    HttpClient client;
    client.setMinimumRate(kRate);
    QStringList fields;
    for (const QString &address : fleet.addresses())
        fields << codedRecord({address, QStringLiteral("admin"), QStringLiteral("pw")});
    buildServerTree(tree, fields);
    ServerRefresh refresh(tree, cameras, state, client);
    // servers.ini is placed in a temporary folder, which is removed when dir is destroyed.
    refresh.setServersIniPath(dir.filePath(QStringLiteral("servers.ini")));
    refresh.setTimeoutMs(kTimeoutMs);
    QEventLoop done;
    QObject::connect(&refresh, &ServerRefresh::finished, &done, &QEventLoop::quit);
    // The loop ends on finished or after 120 s, whichever comes first. On the bound, answered may
    // fall short of the fleet's size.
    QTimer::singleShot(120000, &done, &QEventLoop::quit); // bounded, whatever the servers do
    // The probe is created just before the refresh starts, so its longest stall belongs to the
    // refresh and the loop that waits for it.
    StallProbe probe;
    QElapsedTimer wall;
    wall.start();
    refresh.RefreshServers();
    done.exec();
    std::printf("refresh of all %lld: %lld ms (%.2f of the time-out), longest stall %lld ms (busy %lld ms), "
                "answered %d\n",
                (long long)description.servers.size(), (long long)wall.elapsed(), double(wall.elapsed()) / kTimeoutMs,
                (long long)probe.longestMs(), (long long)probe.busyInLongestMs(), refresh.answered());
    // This reports the largest single-query ratio among the broken servers only, taken from the
    // first loop.
    std::printf("worst single broken server: %.2f of the time-out\n", worstRatio);
    return 0;
}
