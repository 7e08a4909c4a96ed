// Refresh of a large fleet: 200 servers answering after 200 ms and 20 that accept and never
// answer, the status time-out at 10000 ms. The fleet runs on its own thread; the refresh and a
// tree view run on this (GUI) thread, probed by a 10 ms timer for stalls.
#include "FleetThread.h"
#include "protocol/HttpClient.h"
#include "fleet/ServerRefresh.h"
#include "protocol/ServerRequests.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>

#include <cstdio>

using namespace ksbcc;

namespace {

constexpr int kAnswering = 200;
constexpr int kSilent = 20;
constexpr int kLatencyMs = 200;
constexpr int kTimeoutMs = 10000;

fleetsim::ServerState server(int i, bool silent)
{
    fleetsim::ServerState s;
    s.name = QStringLiteral("srv%1").arg(i);
    s.user = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.systemName = QStringLiteral("Site %1").arg(i);
    s.version = QStringLiteral("5.3.0.1854");
    s.latencyMs = kLatencyMs;
    s.failure = silent ? fleetsim::Failure::Hang : fleetsim::Failure::None;
    for (int c = 1; c <= 4; ++c)
        s.cameras.append({c, QStringLiteral("Camera %1").arg(c), QString()});
    s.inputs = {{QStringLiteral("1"), QStringLiteral("Door"), QStringLiteral("1")}};
    s.outputs = {{QStringLiteral("1"), QStringLiteral("Siren"), QStringLiteral("0")}};
    return s;
}

// Time of one query alone.
qint64 singleQueryMs(HttpClient &client, const QString &address)
{
    QElapsedTimer t;
    t.start();
    QueryServer(client, address, QStringLiteral("admin"), QStringLiteral("pw"), kTimeoutMs, ParseAll);
    return t.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    fleetsim::FleetSpec description;
    // Silent servers spread through the list, as they would be in a real fleet.
    for (int i = 0; i < kAnswering + kSilent; ++i)
        description.servers.append(server(i, i % ((kAnswering + kSilent) / kSilent) == 5));
    fleetsim::FleetThread fleet;
    QString error;
    if (!fleet.start(description, &error)) {
        std::fprintf(stderr, "fleet: %s\n", qPrintable(error));
        return 1;
    }

    QTemporaryDir dir;
    ServerTreeModel tree;
    CameraListModel cameras;
    AppState state;
    HttpClient client;
    QStringList fields;
    int firstAnswering = -1, firstSilent = -1;
    for (int i = 0; i < description.servers.size(); ++i) {
        fields << codedRecord({fleet.addresses().at(i), QStringLiteral("admin"), QStringLiteral("pw")});
        if (description.servers.at(i).failure == fleetsim::Failure::Hang && firstSilent < 0)
            firstSilent = i;
        else if (firstAnswering < 0)
            firstAnswering = i;
    }
    buildServerTree(tree, fields);

    std::printf("fleet: %d servers answering after %d ms, %d silent, time-out %d ms\n", kAnswering,
                kLatencyMs, kSilent, kTimeoutMs);
    const qint64 oneAnswering = singleQueryMs(client, fleet.addresses().at(firstAnswering));
    const qint64 oneSilent = singleQueryMs(client, fleet.addresses().at(firstSilent));
    const qint64 slowest = qMax(oneAnswering, oneSilent);
    std::printf("single server alone: answering %lld ms, silent %lld ms\n", (long long)oneAnswering,
                (long long)oneSilent);

    QTreeView view;
    view.setModel(&tree);
    view.resize(500, 800);
    view.show();

    ServerRefresh refresh(tree, cameras, state, client);
    refresh.setServersIniPath(dir.filePath(QStringLiteral("servers.ini")));
    refresh.setTimeoutMs(kTimeoutMs);

    QElapsedTimer wall;
    qint64 sumMs = 0, lastBranchMs = 0, worstGap = 0;
    int longGaps = 0, gaps = 0;
    int answered = 0;
    QObject::connect(&refresh, &ServerRefresh::serverFinished, &app,
                     [&](const QString &, bool ok, qint64 ms) {
                         sumMs += ms;
                         if (ok) {
                             ++answered;
                             lastBranchMs = wall.elapsed();
                         }
                     });
    QElapsedTimer probeClock;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const qint64 gap = probeClock.restart();
        worstGap = qMax(worstGap, gap);
        ++gaps;
        longGaps += gap > 60 ? 1 : 0;
    });
    QObject::connect(&refresh, &ServerRefresh::finished, &app, &QApplication::quit);

    QTimer::singleShot(0, &app, [&] {
        probeClock.start();
        probe.start();
        wall.start();
        refresh.RefreshServers();
    });
    app.exec();
    const qint64 wallMs = wall.elapsed();
    probe.stop();

    QFile loadFile(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadFile.open(QIODevice::ReadOnly) ? loadFile.readAll().trimmed() : QByteArray("?");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("answered: %d of %d, cameras %d\n", answered, kAnswering + kSilent, refresh.cameraCount());
    std::printf("refresh wall time: %lld ms\n", (long long)wallMs);
    std::printf("wall / slowest single server: %.3f (target <= 1.15)\n", double(wallMs) / double(slowest));
    std::printf("every answering branch in the tree after: %lld ms (target < 2000)\n", (long long)lastBranchMs);
    std::printf("sum of all servers' times (one after another): %lld ms; wall / sum: %.4f\n",
                (long long)sumMs, double(wallMs) / double(qMax<qint64>(1, sumMs)));
    std::printf("longest GUI-thread stall (10 ms probe): %lld ms (target < 50)\n",
                (long long)qMax<qint64>(0, worstGap - 10));
    std::printf("probe gaps over 50 ms late: %d of %d\n", longGaps, gaps);
    std::printf("process CPU time: %.2f s user, %.2f s system; load average: %s\n",
                usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6,
                load.constData());
    std::printf("peak memory: %ld MiB\n", usage.ru_maxrss / 1024);
    fleet.stop();
    return answered == kAnswering ? 0 : 1;
}
