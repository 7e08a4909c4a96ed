// Refresh of a large fleet: by default 200 servers answering after 200 ms and 20 that accept and
// never answer, the status time-out at 10000 ms.
//   bench_refresh [--answering N] [--silent M] [--latency MS] [--fleet-threads K] [--refreshes R]
//                 [--health-rounds]
// The fleet runs in a child process on K threads (real servers are other machines); its memory
// is reported apart from the program's. The refresh, the servers panel (tree and camera list)
// and the health poll that follows the refresh run on this (GUI) thread, probed by a 10 ms timer
// for stalls. With --refreshes R the same fleet is refreshed R times one after the other, each
// measured on its own (a refresh that follows another drops the whole tree the last one built).
// With --health-rounds, then three health rounds over the same fleet, with the live state, the event journal (SQLite in
// a temporary folder) and the events list as the program has them: a round where nothing
// changed, one where a tenth of the answering servers switched an input off (500 of 5,000), and
// a cut link where every server stops answering at once. Each prints the GUI thread's CPU time,
// its longest stall and the events written per second.
#include "CpuUsage.h"
#include "FleetProcess.h"
#include "StallProbe.h"
#include "app/ServersPanel.h"
#include "events/EventIntake.h"
#include "events/EventJournal.h"
#include "events/EventListModel.h"
#include "events/LiveFeed.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/FileLimit.h"
#include "support/MallocSettings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace ksbcc;

namespace {

constexpr int kTimeoutMs = 10000;

struct FleetSize {
    int answering = 200;
    int silent = 20;
    int latencyMs = 200;
};

fleetsim::ServerState server(int i, bool silent, int latencyMs)
{
    fleetsim::ServerState s;
    s.name = QStringLiteral("srv%1").arg(i);
    s.user = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.systemName = QStringLiteral("Site %1").arg(i);
    s.version = QStringLiteral("5.3.0.1854");
    s.latencyMs = latencyMs;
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

bool readSize(QCommandLineParser &parser, const QCommandLineOption &option, int min, int *value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int v = parser.value(option).toInt(&ok);
    if (!ok || v < min || v > 100000) {
        std::fprintf(stderr, "--%s: not a number from %d to 100000\n", qPrintable(option.names().constFirst()), min);
        return false;
    }
    *value = v;
    return true;
}

fleetsim::FleetSpec fleetDescription(const FleetSize &size)
{
    const int total = size.answering + size.silent;
    fleetsim::FleetSpec description;
    // Silent servers spread evenly through the list, as they would be in a real fleet.
    for (int i = 0; i < total; ++i) {
        const bool silent = (i + 1) * qint64(size.silent) / total != i * qint64(size.silent) / total;
        description.servers.append(server(i, silent, size.latencyMs));
    }
    return description;
}

} // namespace

int main(int argc, char *argv[])
{
    raiseOpenFileLimit();
    // The fleet's process needs no windows; it is told apart before any application object exists.
    bool serveFleet = false;
    for (int i = 1; i < argc; ++i)
        serveFleet = serveFleet || qstrcmp(argv[i], "--serve-fleet") == 0;
    // As the program does: the branches built on a worker would otherwise sit in its own arena.
    if (!serveFleet)
        configureMalloc();
    std::unique_ptr<QCoreApplication> appHolder(serveFleet ? new QCoreApplication(argc, argv)
                                                           : new QApplication(argc, argv));
    QCoreApplication &app = *appHolder;

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption answeringOption(QStringLiteral("answering"), QStringLiteral("Servers that answer (200)."),
                                             QStringLiteral("N"));
    const QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("Servers that never answer (20)."),
                                          QStringLiteral("M"));
    const QCommandLineOption latencyOption(QStringLiteral("latency"), QStringLiteral("Answer delay in ms (200)."),
                                           QStringLiteral("MS"));
    const QCommandLineOption threadsOption(QStringLiteral("fleet-threads"),
                                           QStringLiteral("Threads of the simulated fleet's process (8)."),
                                           QStringLiteral("K"));
    const QCommandLineOption refreshesOption(QStringLiteral("refreshes"),
                                             QStringLiteral("Refreshes of the fleet, one after the other (1)."),
                                             QStringLiteral("R"));
    const QCommandLineOption roundsOption(QStringLiteral("health-rounds"),
                                          QStringLiteral("After the refreshes, three health rounds with events (about 90 s)."));
    QCommandLineOption serveOption(QStringLiteral("serve-fleet"), QStringLiteral("Internal: be the fleet."));
    serveOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({answeringOption, silentOption, latencyOption, threadsOption, refreshesOption, roundsOption, serveOption});
    parser.process(app);
    FleetSize size;
    int fleetThreads = 8;
    int refreshes = 1;
    if (!readSize(parser, answeringOption, 1, &size.answering) || !readSize(parser, silentOption, 0, &size.silent)
        || !readSize(parser, latencyOption, 0, &size.latencyMs) || !readSize(parser, threadsOption, 1, &fleetThreads)
        || !readSize(parser, refreshesOption, 1, &refreshes))
        return 2;

    const int total = size.answering + size.silent;
    const fleetsim::FleetSpec description = fleetDescription(size);
    if (parser.isSet(serveOption))
        return bench::FleetProcess::serve(description, fleetThreads);

    bench::FleetProcess fleet;
    QString error;
    if (!fleet.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--serve-fleet"), QStringLiteral("--answering"), QString::number(size.answering),
                      QStringLiteral("--silent"), QString::number(size.silent), QStringLiteral("--latency"),
                      QString::number(size.latencyMs), QStringLiteral("--fleet-threads"), QString::number(fleetThreads)},
                     total, &error)) {
        std::fprintf(stderr, "fleet: %s\n", qPrintable(error));
        return 1;
    }

    QTemporaryDir dir;
    // Settings of its own: the severities are the defaults, whatever the person running it chose.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath(QStringLiteral("system")));
    ServerTreeModel tree;
    CameraListModel cameras;
    AppState state;
    HttpClient client;
    QStringList fields;
    int firstAnswering = -1, firstSilent = -1;
    for (int i = 0; i < description.servers.size(); ++i) {
        fields << codedRecord({fleet.addresses().at(i), QStringLiteral("admin"), QStringLiteral("pw")});
        if (description.servers.at(i).failure == fleetsim::Failure::Hang) {
            if (firstSilent < 0)
                firstSilent = i;
        } else if (firstAnswering < 0) {
            firstAnswering = i;
        }
    }
    buildServerTree(tree, fields);

    std::printf("fleet: %d servers answering after %d ms, %d silent, time-out %d ms\n", size.answering,
                size.latencyMs, size.silent, kTimeoutMs);
    std::printf("the fleet runs in a child process on %d threads; its memory is not the program's\n",
                fleetThreads);
    const qint64 oneAnswering = singleQueryMs(client, fleet.addresses().at(firstAnswering));
    const qint64 oneSilent = firstSilent < 0 ? 0 : singleQueryMs(client, fleet.addresses().at(firstSilent));
    const qint64 slowest = qMax(oneAnswering, oneSilent);
    std::printf("single server alone: answering %lld ms, silent %lld ms\n", (long long)oneAnswering,
                (long long)oneSilent);

    ServersPanel panel(&tree, &cameras);
    panel.resize(400, 900);
    panel.show();

    ServerRefresh refresh(tree, cameras, state, client);
    refresh.setServersIniPath(dir.filePath(QStringLiteral("servers.ini")));
    refresh.setTimeoutMs(kTimeoutMs);
    ServerHealth health(tree, client);
    health.follow(refresh);
    health.setIntervalMs(ServerHealth::kDefaultIntervalSeconds * 1000);
    // The live state and the events as the program keeps them, from the refresh on (its answers
    // are every server's baseline).
    LiveFeed feed(tree, cameras, health, refresh);
    EventJournal journal(dir.filePath(QStringLiteral("events.sqlite")));
    if (!journal.open())
        std::printf("journal: %s\n", qPrintable(journal.warning()));
    EventIntake intake(journal);
    QObject::connect(&feed, &LiveFeed::eventsHappened, &intake, &EventIntake::take);
    EventListModel events;
    events.setStore(&journal.reader());
    QObject::connect(&journal, &EventJournal::stored, &events, &EventListModel::addStored);
    QTreeView eventsView;
    eventsView.setUniformRowHeights(true);
    eventsView.setModel(&events);
    eventsView.resize(900, 300);
    eventsView.show();
    QString healthText;
    QObject::connect(&health, &ServerHealth::countsChanged, &app, [&] { healthText = health.panelText(); });
    QString statusText;
    QObject::connect(&refresh, &ServerRefresh::progress, &app, [&](const QString &text) { statusText = text; });

    // What one refresh took; times from its start.
    struct Figures {
        qint64 wallMs = 0, sumMs = 0, lastBranchMs = 0, worstGap = 0, worstGapEndMs = 0;
        // The thread's own CPU time between two probe ticks: the stall without what a loaded
        // machine added by running other programs. The start: its first five ticks.
        double worstBusyMs = 0, worstStartBusyMs = 0;
        qint64 worstBusyEndMs = 0;
        int longGaps = 0, gaps = 0, answered = 0;
        // Where the GUI thread's time goes: sending every query, then hanging the branches.
        double startCpu = 0, sentCpu = 0, firstBranchCpu = 0, lastBranchCpu = 0;
        qint64 sentMs = -1, firstBranchMs = -1;
    };
    QList<Figures> runs;
    QElapsedTimer wall;
    double lastCpu = 0;
    QObject::connect(&refresh, &ServerRefresh::serverFinished, &app, [&](const QString &, bool ok, qint64 ms) {
        Figures &f = runs.last();
        f.sumMs += ms;
        if (ok) {
            ++f.answered;
            f.lastBranchMs = wall.elapsed();
            f.lastBranchCpu = bench::threadCpuSeconds();
            if (f.firstBranchMs < 0) {
                f.firstBranchMs = f.lastBranchMs;
                f.firstBranchCpu = f.lastBranchCpu;
            }
        }
    });
    QElapsedTimer probeClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        Figures &f = runs.last();
        const qint64 gap = probeClock.restart();
        const double cpu = bench::threadCpuSeconds();
        const qint64 now = wall.elapsed();
        if (f.sentMs < 0 && refresh.queriesSent() == total) {
            f.sentMs = now;
            f.sentCpu = cpu;
        }
        const double busy = (cpu - lastCpu) * 1000;
        if (busy > f.worstBusyMs) {
            f.worstBusyMs = busy;
            f.worstBusyEndMs = now;
        }
        if (f.gaps < 5)
            f.worstStartBusyMs = qMax(f.worstStartBusyMs, busy);
        lastCpu = cpu;
        if (gap > f.worstGap) {
            f.worstGap = gap;
            f.worstGapEndMs = now;
        }
        ++f.gaps;
        f.longGaps += gap > 60 ? 1 : 0;
    });
    const auto startRefresh = [&] {
        runs.append(Figures());
        probeClock.start();
        lastCpu = bench::threadCpuSeconds();
        runs.last().startCpu = lastCpu;
        probe.start();
        wall.start();
        refresh.RefreshServers();
    };
    QObject::connect(&refresh, &ServerRefresh::finished, &app, [&] {
        runs.last().wallMs = wall.elapsed();
        probe.stop();
        if (runs.size() < refreshes)
            QTimer::singleShot(0, &app, startRefresh);
        else
            app.quit();
    });
    QTimer::singleShot(0, &app, startRefresh);
    app.exec();

    const long peakAfterRefresh = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss / 1024;
    }();
    // The health rounds, one after the other; the poll's own timer stays out of the way.
    health.setIntervalMs(3600 * 1000);
    struct Round {
        const char *name;
        qint64 wallMs = 0, firstEventMs = -1, writtenMs = 0, stallMs = 0, referenceMs = 0; // referenceMs: the machine's own
        double cpuMs = 0, stallBusyMs = 0;
        int taken = 0, stored = 0;
    };
    QList<Round> rounds;
    int stored = 0;
    QObject::connect(&journal, &EventJournal::stored, &app, [&](const QList<Event> &written) { stored += int(written.size()); });
    int taken = 0;
    QObject::connect(&feed, &LiveFeed::eventsHappened, &app, [&](const QList<Event> &happened) { taken += int(happened.size()); });
    const auto healthRound = [&](const char *name) {
        Round r;
        r.name = name;
        taken = stored = 0;
        QEventLoop loop;
        bool finished = false;
        QElapsedTimer clock;
        const auto done = [&] {
            // Over once the round has ended and the journal has written what it brought.
            if (finished && stored >= taken)
                loop.quit();
        };
        const QMetaObject::Connection a = QObject::connect(&health, &ServerHealth::roundFinished, &app, [&] {
            finished = true;
            r.wallMs = clock.elapsed();
            done();
        });
        const QMetaObject::Connection b = QObject::connect(&journal, &EventJournal::stored, &app, [&] {
            r.writtenMs = clock.elapsed();
            done();
        });
        const QMetaObject::Connection c = QObject::connect(&feed, &LiveFeed::eventsHappened, &app, [&] {
            if (r.firstEventMs < 0)
                r.firstEventMs = clock.elapsed();
        });
        QTimer::singleShot(300000, &loop, &QEventLoop::quit); // a bound, far beyond a round
        bench::StallProbe stalls([&] { return qint64(stored); });
        const double cpu = bench::threadCpuSeconds();
        stalls.resume();
        clock.start();
        health.pollNow();
        loop.exec();
        stalls.pause();
        QObject::disconnect(a);
        QObject::disconnect(b);
        QObject::disconnect(c);
        r.cpuMs = (bench::threadCpuSeconds() - cpu) * 1000;
        r.stallMs = stalls.longestMs();
        r.stallBusyMs = stalls.longestBusyMs();
        r.referenceMs = stalls.referenceLongestMs();
        r.taken = taken;
        r.stored = stored;
        rounds.append(r);
    };
    // Answering servers only: a silent one's input changes nothing seen.
    QList<int> answering;
    for (int i = 0; i < description.servers.size(); ++i) {
        if (description.servers.at(i).failure != fleetsim::Failure::Hang)
            answering << i;
    }
    const int switched = qMax(1, int(answering.size()) / 9);
    bool changed = true;
    const bool measureRounds = parser.isSet(roundsOption);
    if (measureRounds) {
        healthRound("nothing changed");
        for (int n = 0; n < switched; ++n)
            changed = fleet.change(answering.at(n * int(answering.size()) / switched), 1, QStringLiteral("input 1 off")) && changed;
        healthRound("servers switched an input");
        changed = fleet.change(0, total, QStringLiteral("hang")) && changed;
        healthRound("cut link: every server stops answering");
    }
    journal.flush();
    if (!changed)
        std::printf("the fleet did not take every change\n");

    QFile loadFile(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadFile.open(QIODevice::ReadOnly) ? loadFile.readAll().trimmed() : QByteArray("?");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    for (int i = 0; i < runs.size(); ++i) {
        const Figures &f = runs.at(i);
        if (runs.size() > 1)
            std::printf("-- refresh %d of %d%s\n", i + 1, int(runs.size()), i > 0 ? " (the same fleet again)" : "");
        std::printf("answered: %d of %d, cameras %d, tree nodes %d\n", f.answered, total, refresh.cameraCount(),
                    tree.nodeCount());
        std::printf("refresh wall time: %lld ms\n", (long long)f.wallMs);
        std::printf("wall / slowest single server: %.3f (target <= 1.15)\n", double(f.wallMs) / double(slowest));
        std::printf("every answering branch in the tree after: %lld ms (target < 2000)\n", (long long)f.lastBranchMs);
        std::printf("every query sent after: %lld ms, GUI thread CPU %.0f ms (%.3f ms per query)\n",
                    (long long)f.sentMs, (f.sentCpu - f.startCpu) * 1000, (f.sentCpu - f.startCpu) * 1000 / total);
        std::printf("branches hung from %lld to %lld ms, GUI thread CPU %.0f ms (%.3f ms per branch)\n",
                    (long long)f.firstBranchMs, (long long)f.lastBranchMs, (f.lastBranchCpu - f.firstBranchCpu) * 1000,
                    (f.lastBranchCpu - f.firstBranchCpu) * 1000 / qMax(1, f.answered));
        std::printf("sum of all servers' times (one after another): %lld ms; wall / sum: %.4f\n", (long long)f.sumMs,
                    double(f.wallMs) / double(qMax<qint64>(1, f.sumMs)));
        std::printf("longest GUI-thread stall (10 ms probe): %lld ms (target < 50), ended %lld ms into the refresh\n",
                    (long long)qMax<qint64>(0, f.worstGap - 10), (long long)f.worstGapEndMs);
        std::printf("longest GUI-thread busy stretch (its CPU time between two probe ticks): %.0f ms, ended %lld ms "
                    "into the refresh; in its first five ticks: %.0f ms\n",
                    f.worstBusyMs, (long long)f.worstBusyEndMs, f.worstStartBusyMs);
        std::printf("probe gaps over 50 ms late: %d of %d\n", f.longGaps, f.gaps);
    }
    for (const Round &r : std::as_const(rounds)) {
        std::printf("-- health round, %s: %d events (%d written)\n", r.name, r.taken, r.stored);
        std::printf("round wall time %lld ms; GUI thread CPU %.0f ms (%.3f ms per server)\n", (long long)r.wallMs, r.cpuMs,
                    r.cpuMs / total);
        std::printf("longest GUI-thread stall (10 ms probe): %lld ms (target < 30), the thread busy %.0f ms of it; "
                    "an idle thread's longest oversleep meanwhile: %lld ms\n",
                    (long long)r.stallMs, r.stallBusyMs, (long long)r.referenceMs);
        if (r.stored > 0)
            std::printf("events written: %d in %lld ms from the first one (%lld ms into the round) to the last one "
                        "written: %.0f per second\n",
                        r.stored, (long long)(r.writtenMs - r.firstEventMs), (long long)r.firstEventMs,
                        r.stored * 1000.0 / qMax<qint64>(1, r.writtenMs - r.firstEventMs));
    }
    std::printf("program CPU time: %.2f s user, %.2f s system; load average: %s\n",
                usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6,
                load.constData());
    std::printf("program peak memory: %ld MiB (target < 200 at 5,000 servers); after the refresh, before the health "
                "rounds: %ld MiB\n", usage.ru_maxrss / 1024, peakAfterRefresh);
    const long fleetPeak = fleet.stop();
    std::printf("simulated fleet's peak memory (apart): %ld MiB\n", fleetPeak);
    for (const Figures &f : std::as_const(runs)) {
        if (f.answered != size.answering)
            return 1;
    }
    if (measureRounds && (!changed || rounds.size() != 3 || rounds.at(1).stored != switched || rounds.at(2).stored != size.answering))
        return 1;
    return 0;
}
