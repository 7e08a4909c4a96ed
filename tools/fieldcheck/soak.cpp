// ksbcc-soak MINUTES [--seed N] [--fleetsim PATH]
// The program (its main window, offscreen) against a simulator in chaos mode: four grid windows
// at 25 pictures a second, a refresh every minute, the health poll every 30 s. Samples memory,
// descriptors, threads and delivery each minute, beside what the machine did to the program and
// the simulator (load, CPU wait), and judges them at the end (see README).
#include "EventWait.h"
#include "FleetProcess.h"
#include "PictureGaps.h"
#include "ProcessSample.h"
#include "StallWatch.h"

#include "app/Master.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "servers/CameraListModel.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/MallocSettings.h"
#include "video/FrameFetcher.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoStreamControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace ksbcc;
using fieldcheck::runFor;
using fieldcheck::waitFor;
using fieldcheck::FleetProcess;

namespace {

constexpr int kHealthyServers = 12;
constexpr int kHealthyCameras = 4;
constexpr int kChaosServers = 8;
constexpr int kChaosCameras = 2;
constexpr int kWindows = 4;
constexpr int kFrameIntervalMs = 40; // 25 pictures a second per window
constexpr int kHealthSeconds = 30;
constexpr int kJudgeFromMinute = 5;
// A line through a few minutes follows the program's warm-up (8 minutes gave +14 MiB/hour that
// flattens out); telling 1 MiB an hour apart takes twenty samples or more. Shorter runs show it.
// Growth is judged on the second half of the samples from kJudgeFromMinute on: a single step
// (a cache or an arena filling once, 0.6 MiB at minute 10 in one run) tilts a line through all
// of them for hours, where a leak keeps its slope in the second half too.
constexpr int kFitSamplesNeeded = 20;
constexpr int kShowSamplesNeeded = 3;
constexpr double kMaxRssMiBPerHour = 1.0;
// Open connections come and go with the chaos; a leak of one per refresh would be 60 an hour.
constexpr double kMaxFdsPerHour = 10.0;
constexpr double kMinDelivery = 0.98;
// A healthy cell this long without a picture has stopped (its request timed out, or the cell
// lost its turn), whatever the minute's delivery says.
constexpr qint64 kMaxGapMs = FrameFetcher::pictureTimeoutMs;
// A minute in which the machine kept the GUI thread or the simulator waiting for a CPU more
// than half the time says nothing about the program: a shortfall then is shown, not judged.
// (Measured: with 34-72 % of the minute waiting, the healthy servers still delivered 100 %.)
// A run with more such minutes than kMaxStarvedShare of all cannot be judged and fails.
constexpr double kStarvedWait = 0.50;
constexpr double kMaxStarvedShare = 0.20;

QJsonObject server(const QString &name, int cameras, bool chaos)
{
    QJsonArray list;
    for (int c = 1; c <= cameras; ++c)
        list.append(QJsonObject{{QStringLiteral("device"), c}, {QStringLiteral("name"), QStringLiteral("%1-%2").arg(name).arg(c)}});
    QJsonObject s{{QStringLiteral("name"), name}, {QStringLiteral("user"), QStringLiteral("op")},
                  {QStringLiteral("password"), QStringLiteral("pw")}, {QStringLiteral("SYN"), name},
                  {QStringLiteral("SVR"), QStringLiteral("5.3.0.1854")}, {QStringLiteral("cameras"), list}};
    if (chaos)
        s.insert(QStringLiteral("extra"), QJsonObject{{QStringLiteral("chaos"), QStringLiteral("1")}});
    return s;
}

bool writeFleet(const QString &path)
{
    QJsonArray servers;
    for (int i = 1; i <= kHealthyServers; ++i)
        servers.append(server(QStringLiteral("healthy%1").arg(i, 2, 10, QLatin1Char('0')), kHealthyCameras, false));
    for (int i = 1; i <= kChaosServers; ++i)
        servers.append(server(QStringLiteral("chaos%1").arg(i, 2, 10, QLatin1Char('0')), kChaosCameras, true));
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(QJsonObject{{QStringLiteral("servers"), servers}}).toJson()) > 0 && file.commit();
}

struct Window {
    GridWindow *grid = nullptr;
    qint64 ticks = 0;
    int healthyCells = 0;
};

// Pictures received, and requests on their way that will bring one: a turn counts as
// delivered once its request is out, so a minute's figure does not depend on how many
// requests the minute's end happened to cut.
qint64 healthyPictures(const QList<Window> &windows)
{
    qint64 n = 0;
    for (const Window &w : windows) {
        for (const VideoStreamControl *cell : w.grid->cells()) {
            if (cell->caption().startsWith(QLatin1String("healthy")))
                n += cell->picturesReceived() + (cell->requestInFlight() ? 1 : 0);
        }
    }
    return n;
}

// The frame clock serves the cells in turn, so a window's healthy cells get their share of
// its ticks.
double healthyServed(const QList<Window> &windows)
{
    double n = 0;
    for (const Window &w : windows)
        n += double(w.ticks) * w.healthyCells / w.grid->cells().size();
    return n;
}

// What the kernel says about one thread between two samples: its share of the wall time
// running, and waiting runnable for a CPU.
struct ThreadShare {
    double running = 0;
    double waiting = 0;
};

ThreadShare share(const fieldcheck::ThreadTimes &before, const fieldcheck::ThreadTimes &after, qint64 wallNs)
{
    if (wallNs <= 0)
        return {};
    return {double(after.runNs - before.runNs) / double(wallNs), double(after.waitNs - before.waitNs) / double(wallNs)};
}

} // namespace

int main(int argc, char *argv[])
{
    configureMalloc(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KSBCC_LANG", "en");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int minutes = 0;
    quint32 seed = 1;
    QString fleetsim = FleetProcess::defaultProgram();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seed") && i + 1 < args.size())
            seed = args.at(++i).toUInt();
        else if (args.at(i) == QLatin1String("--fleetsim") && i + 1 < args.size())
            fleetsim = args.at(++i);
        else
            minutes = args.at(i).toInt();
    }
    if (minutes < 1) {
        std::fprintf(stderr, "usage: ksbcc-soak MINUTES [--seed N] [--fleetsim PATH]\n");
        return 2;
    }

    // A home and settings of its own: the operator's are never touched.
    QTemporaryDir home;
    qputenv("KSBCC_HOME", home.path().toLocal8Bit());
    // The event journal and the log live in the per-user data folder: this run's stay with it.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, home.filePath(QStringLiteral("system")));
    ServerHealth::storeIntervalSeconds(kHealthSeconds);
    const QString fleetFile = home.filePath(QStringLiteral("fleet.json"));
    // The program reads its server list from the configuration folder; the simulator writes it.
    const QString serversIni = home.filePath(QStringLiteral("configuration/servers.ini"));
    QDir(home.path()).mkpath(QStringLiteral("configuration"));
    if (!writeFleet(fleetFile)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fleetFile));
        return 1;
    }
    FleetProcess fleet;
    if (!fleet.start({fleetsim, fleetFile, QStringLiteral("--servers-ini"), serversIni,
                      QStringLiteral("--chaos"), QString::number(seed)})) {
        std::fprintf(stderr, "%s\n", qPrintable(fleet.error()));
        return 1;
    }
    QStringList healthyKeys;
    for (int i = 1; i <= kHealthyServers; ++i) {
        const QString address = fleet.addresses().value(QStringLiteral("healthy%1").arg(i, 2, 10, QLatin1Char('0')));
        healthyKeys << serverKey(ServerRecord{address, QStringLiteral("op"), QStringLiteral("pw")});
    }

    auto *master = new Master;
    master->resize(1600, 1000);
    master->show(); // starts the program's own start sequence: servers, then the refresh
    auto *refresh = serverRefresh(*master);
    auto *health = serverHealth(*master);
    if (!refresh || !health)
        return 1;
    int refreshes = 0;
    QObject::connect(refresh, &ServerRefresh::finished, &app, [&refreshes] { ++refreshes; });
    int healthRounds = 0;
    QObject::connect(health, &ServerHealth::roundFinished, &app, [&healthRounds] { ++healthRounds; });
    if (!waitFor([&] { return refreshes > 0; }, 120000, 50)) {
        std::fprintf(stderr, "the first refresh did not finish\n");
        return 1;
    }

    // Four windows as an operator opens them: tick cameras in the list, then "see cameras".
    CameraListModel &list = master->cameraModel();
    QStringList healthyCameras, chaosCameras;
    for (const QString &key : list.keys())
        (list.text(key).startsWith(QLatin1String("healthy")) ? healthyCameras : chaosCameras) << key;
    const int healthyPerWindow = int(healthyCameras.size()) / kWindows;
    const int chaosPerWindow = int(chaosCameras.size()) / kWindows;
    QList<Window> windows;
    for (int w = 0; w < kWindows; ++w) {
        for (const QString &key : list.keys())
            list.setChecked(key, false);
        for (const QString &key : healthyCameras.mid(w * healthyPerWindow, healthyPerWindow) + chaosCameras.mid(w * chaosPerWindow, chaosPerWindow))
            list.setChecked(key, true);
        master->seeCamerasButton()->click();
        const QList<QMdiSubWindow *> open = master->windowArea()->subWindowList(QMdiArea::CreationOrder);
        auto *grid = open.isEmpty() ? nullptr : qobject_cast<GridWindow *>(open.last());
        if (!grid || open.size() != w + 1) {
            std::fprintf(stderr, "window %d did not open (%lld cameras listed, %lld healthy)\n", w + 1,
                         qlonglong(list.count()), qlonglong(healthyCameras.size()));
            return 1;
        }
        grid->setInterval(kFrameIntervalMs);
        windows.append({grid, 0, healthyPerWindow});
    }
    fieldcheck::PictureGaps gaps;
    for (Window &w : windows) {
        QObject::connect(w.grid->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout, &app,
                         [&w] { ++w.ticks; });
        for (VideoStreamControl *cell : w.grid->cells()) {
            if (cell->caption().startsWith(QLatin1String("healthy")))
                gaps.watch(cell);
        }
    }
    std::printf("soak: %d minutes, seed %u, %d healthy and %d chaos servers, %d windows of %lld cells at %d ms\n",
                minutes, seed, kHealthyServers, kChaosServers, kWindows, qlonglong(windows[0].grid->cells().size()),
                kFrameIntervalMs);
    // gap: the longest time a healthy cell went without a picture. stall: the longest the GUI
    // thread was held up by the program itself (its wait for a CPU left out). load: the machine's
    // 1-minute load average; gui_run/gui_wait and sim_wait: the share of the minute the GUI
    // thread ran and waited for a CPU, and the simulator waited for one.
    // heap/free: what malloc hands out and holds free (MiB).
    std::printf("%6s %7s %6s %6s %4s %3s %8s %7s %8s %6s %8s %7s %7s %6s %5s %5s %7s %8s %6s %7s %4s %8s %s\n", "minute",
                "rss_MiB", "heap", "free", "fds", "thr", "pictures", "served", "delivery", "gap_s", "stall_ms", "refresh", "healthy",
                "checks", "chaos", "load", "gui_run", "gui_wait", "cpu_s", "sim_MiB", "sfds", "sim_wait", "verdict");
    std::fflush(stdout);

    QList<double> xs, rss, fds, cpu, simRss;
    QStringList failures;
    QStringList starved;
    double lowestDelivery = 1;
    QElapsedTimer clock;
    clock.start();
    gaps.takeLongestMs();
    fieldcheck::StallWatch stalls;
    stalls.start();
    qint64 lastPictures = healthyPictures(windows);
    double lastServed = healthyServed(windows);
    int lastRounds = healthRounds;
    const qint64 simPid = fleet.processId();
    fieldcheck::ThreadTimes lastGui = fieldcheck::mainThreadTimes();
    fieldcheck::ThreadTimes lastSim = fieldcheck::mainThreadTimes(simPid);
    double lastCpu = fieldcheck::sampleProcess().cpuSeconds;
    qint64 lastWallNs = clock.nsecsElapsed();
    for (int minute = 1; minute <= minutes; ++minute) {
        const int refreshesBefore = refreshes;
        master->RefreshServers();
        const bool refreshed = waitFor([&] { return refreshes > refreshesBefore; }, 55000, 50);
        int built = 0;
        for (const QString &key : healthyKeys)
            built += master->serverModel().childCount(key) > 0 ? 1 : 0;
        runFor(int(qMax<qint64>(0, minute * 60000LL - clock.elapsed())));

        const fieldcheck::ProcessSample sample = fieldcheck::sampleProcess();
        const fieldcheck::ProcessSample sim = fieldcheck::sampleProcess(simPid);
        const qint64 wallNs = clock.nsecsElapsed();
        const fieldcheck::ThreadTimes gui = fieldcheck::mainThreadTimes();
        const fieldcheck::ThreadTimes simThread = fieldcheck::mainThreadTimes(simPid);
        const ThreadShare guiShare = share(lastGui, gui, wallNs - lastWallNs);
        const ThreadShare simShare = share(lastSim, simThread, wallNs - lastWallNs);
        const qint64 gapMs = gaps.takeLongestMs();
        const qint64 pictures = healthyPictures(windows);
        const double served = healthyServed(windows);
        const double delivery = served - lastServed > 0 ? (pictures - lastPictures) / (served - lastServed) : 0;
        int offline = 0;
        for (const QString &key : healthyKeys)
            offline += master->serverModel().offline(key) ? 1 : 0;
        const bool machineStarved = guiShare.waiting > kStarvedWait || simShare.waiting > kStarvedWait;
        const bool shortfall = delivery < kMinDelivery || gapMs > kMaxGapMs;
        const char *verdict = !shortfall ? "" : machineStarved ? "starved" : "FAIL";
        std::printf("%6d %7.1f %6.1f %6.1f %4d %3d %8lld %7.0f %7.1f%% %6.1f %8lld %4d/%-2d %4d/%-2d %6d %5d %5.1f %6.1f%% %7.1f%% %6.1f %7.1f %4d %7.1f%% %s\n",
                    minute, sample.rssMiB, sample.heapInUseMiB, sample.heapFreeMiB, sample.fds, sample.threads, qlonglong(pictures - lastPictures),
                    served - lastServed, 100 * delivery, gapMs / 1000.0, qlonglong(stalls.longestProgramMs()), built, kHealthyServers,
                    kHealthyServers - offline, kHealthyServers, healthRounds - lastRounds, fleet.chaosSwitches(),
                    fieldcheck::loadAverage(), 100 * guiShare.running, 100 * guiShare.waiting,
                    sample.cpuSeconds - lastCpu, sim.rssMiB, sim.fds, 100 * simShare.waiting, verdict);
        std::fflush(stdout);
        lastPictures = pictures;
        lastServed = served;
        lastRounds = healthRounds;
        lastGui = gui;
        lastSim = simThread;
        lastWallNs = wallNs;
        stalls.reset();

        lowestDelivery = qMin(lowestDelivery, delivery);
        const QString shortfallText = QStringLiteral("minute %1: healthy servers delivered %2 %, a cell waited %3 s for a picture")
                                          .arg(minute).arg(100 * delivery, 0, 'f', 1).arg(gapMs / 1000.0, 0, 'f', 1);
        if (shortfall && machineStarved) {
            starved << shortfallText + QStringLiteral(" (the GUI thread waited %1 %, the simulator %2 % of the minute for a CPU)")
                                           .arg(100 * guiShare.waiting, 0, 'f', 1).arg(100 * simShare.waiting, 0, 'f', 1);
        } else if (shortfall) {
            failures << shortfallText;
        }
        if (!refreshed || built != kHealthyServers)
            failures << QStringLiteral("minute %1: the refresh built %2 of %3 healthy servers").arg(minute).arg(built).arg(kHealthyServers);
        if (offline > 0)
            failures << QStringLiteral("minute %1: %2 healthy servers marked offline").arg(minute).arg(offline);
        if (minute >= kJudgeFromMinute) {
            xs << minute;
            rss << sample.rssMiB;
            fds << sample.fds;
            cpu << sample.cpuSeconds - lastCpu;
            simRss << sim.rssMiB;
        }
        lastCpu = sample.cpuSeconds;
    }

    const qsizetype half = xs.size() - xs.size() / 2;
    const QList<double> lateXs = xs.mid(half);
    const bool judgeGrowth = lateXs.size() >= kFitSamplesNeeded;
    if (xs.size() >= kShowSamplesNeeded) {
        std::printf("growth from minute %d on (least-squares line, shown): memory %+.2f MiB/hour, descriptors %+.1f/hour\n",
                    kJudgeFromMinute, 60 * fieldcheck::fittedSlope(xs, rss), 60 * fieldcheck::fittedSlope(xs, fds));
    }
    if (lateXs.size() >= kShowSamplesNeeded) {
        const double rssPerHour = 60 * fieldcheck::fittedSlope(lateXs, rss.mid(half));
        const double fdsPerHour = 60 * fieldcheck::fittedSlope(lateXs, fds.mid(half));
        std::printf("growth in the second half, from minute %d on (least-squares line): memory %+.2f MiB/hour, "
                    "descriptors %+.1f/hour%s\n",
                    int(lateXs.constFirst()), rssPerHour, fdsPerHour,
                    judgeGrowth ? "" : " (shown, not judged: too few minutes to tell a leak from warm-up)");
        // Shown, not judged: the work per minute (a list that grows makes each turn dearer) and
        // the simulator, which is the test's, not the program's.
        std::printf("  shown: CPU per minute %+.2f s/hour, simulator memory %+.2f MiB/hour\n",
                    60 * fieldcheck::fittedSlope(xs, cpu), 60 * fieldcheck::fittedSlope(xs, simRss));
        if (judgeGrowth && rssPerHour >= kMaxRssMiBPerHour)
            failures << QStringLiteral("memory grows %1 MiB/hour").arg(rssPerHour, 0, 'f', 2);
        if (judgeGrowth && fdsPerHour >= kMaxFdsPerHour)
            failures << QStringLiteral("descriptors grow %1/hour").arg(fdsPerHour, 0, 'f', 1);
    }
    // A run of hours is also read by the hour from hour 1 on, once the caches have filled: what a
    // week of running adds.
    constexpr int kHourlyFromMinute = 60;
    if (!xs.isEmpty() && xs.constLast() >= 2 * kHourlyFromMinute) {
        QList<double> hourXs, hourRss, hourFds;
        for (qsizetype i = 0; i < xs.size(); ++i) {
            if (xs.at(i) < kHourlyFromMinute)
                continue;
            hourXs << xs.at(i);
            hourRss << rss.at(i);
            hourFds << fds.at(i);
            if (int(xs.at(i)) % 60 == 0)
                std::printf("  hour %d: memory %.1f MiB, descriptors %.0f\n", int(xs.at(i)) / 60, rss.at(i), fds.at(i));
        }
        const double rssPerHour = 60 * fieldcheck::fittedSlope(hourXs, hourRss);
        std::printf("growth from hour 1 on (least-squares line, shown): memory %+.2f MiB/hour (%+.1f MiB a week), "
                    "descriptors %+.1f/hour\n",
                    rssPerHour, rssPerHour * 24 * 7, 60 * fieldcheck::fittedSlope(hourXs, hourFds));
    }
    if (!judgeGrowth) {
        std::printf("growth: not judged (needs samples from minute %d to %d at least, judged on the second half)\n",
                    kJudgeFromMinute, kJudgeFromMinute + 2 * kFitSamplesNeeded - 1);
    }
    std::printf("lowest delivery of the healthy servers: %.1f %%\n", 100 * lowestDelivery);
    for (const QString &s : starved)
        std::printf("not judged, the machine was starved: %s\n", qPrintable(s));
    if (starved.size() > kMaxStarvedShare * minutes) {
        failures << QStringLiteral("the machine was starved in %1 of %2 minutes: the run says nothing about the program; "
                                   "run it on a quieter machine").arg(starved.size()).arg(minutes);
    }

    delete master;
    fleet.stop();
    for (const QString &f : failures)
        std::printf("FAIL: %s\n", qPrintable(f));
    std::printf("%s\n", failures.isEmpty() ? "soak passed" : "soak failed");
    return failures.isEmpty() ? 0 : 1;
}
