// ksbcc-soak MINUTES [--seed N] [--fleetsim PATH]
// The program (its main window, offscreen) against a simulator in chaos mode: four grid windows
// at 25 pictures a second, a refresh every minute, the health poll every 30 s. Samples memory,
// descriptors, threads and delivery each minute and judges them at the end (see README).
#include "EventWait.h"
#include "FleetProcess.h"
#include "ProcessSample.h"

#include "app/Master.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "servers/CameraListModel.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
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
constexpr int kFitSamplesNeeded = 3;
constexpr double kMaxRssMiBPerHour = 1.0;
// Open connections come and go with the chaos; a leak of one per refresh would be 60 an hour.
constexpr double kMaxFdsPerHour = 10.0;
constexpr double kMinDelivery = 0.98;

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

qint64 healthyPictures(const QList<Window> &windows)
{
    qint64 n = 0;
    for (const Window &w : windows) {
        for (const VideoStreamControl *cell : w.grid->cells()) {
            if (cell->caption().startsWith(QLatin1String("healthy")))
                n += cell->picturesReceived();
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

} // namespace

int main(int argc, char *argv[])
{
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
    auto *refresh = master->findChild<ServerRefresh *>(QStringLiteral("serverRefresh"));
    auto *health = master->findChild<ServerHealth *>(QStringLiteral("serverHealth"));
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
    for (Window &w : windows) {
        QObject::connect(w.grid->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout, &app,
                         [&w] { ++w.ticks; });
    }
    std::printf("soak: %d minutes, seed %u, %d healthy and %d chaos servers, %d windows of %lld cells at %d ms\n",
                minutes, seed, kHealthyServers, kChaosServers, kWindows, qlonglong(windows[0].grid->cells().size()),
                kFrameIntervalMs);
    std::printf("%6s %8s %5s %7s %9s %9s %8s %8s %8s %7s %6s\n", "minute", "rss_MiB", "fds", "threads", "pictures",
                "served", "delivery", "refresh", "healthy", "checks", "chaos");
    std::fflush(stdout);

    QList<double> xs, rss, fds;
    QStringList failures;
    double lowestDelivery = 1;
    QElapsedTimer clock;
    clock.start();
    qint64 lastPictures = healthyPictures(windows);
    double lastServed = healthyServed(windows);
    int lastRounds = healthRounds;
    for (int minute = 1; minute <= minutes; ++minute) {
        const int refreshesBefore = refreshes;
        master->RefreshServers();
        const bool refreshed = waitFor([&] { return refreshes > refreshesBefore; }, 55000, 50);
        int built = 0;
        for (const QString &key : healthyKeys)
            built += master->serverModel().childCount(key) > 0 ? 1 : 0;
        runFor(int(qMax<qint64>(0, minute * 60000LL - clock.elapsed())));

        const fieldcheck::ProcessSample sample = fieldcheck::sampleProcess();
        const qint64 pictures = healthyPictures(windows);
        const double served = healthyServed(windows);
        const double delivery = served - lastServed > 0 ? (pictures - lastPictures) / (served - lastServed) : 0;
        int offline = 0;
        for (const QString &key : healthyKeys)
            offline += master->serverModel().offline(key) ? 1 : 0;
        std::printf("%6d %8.1f %5d %7d %9lld %9.0f %7.1f%% %5d/%-2d %5d/%-2d %7d %6d\n", minute, sample.rssMiB,
                    sample.fds, sample.threads, qlonglong(pictures - lastPictures), served - lastServed,
                    100 * delivery, built, kHealthyServers, kHealthyServers - offline, kHealthyServers,
                    healthRounds - lastRounds, fleet.chaosSwitches());
        std::fflush(stdout);
        lastPictures = pictures;
        lastServed = served;
        lastRounds = healthRounds;

        lowestDelivery = qMin(lowestDelivery, delivery);
        if (delivery < kMinDelivery)
            failures << QStringLiteral("minute %1: healthy servers delivered %2 %").arg(minute).arg(100 * delivery, 0, 'f', 1);
        if (!refreshed || built != kHealthyServers)
            failures << QStringLiteral("minute %1: the refresh built %2 of %3 healthy servers").arg(minute).arg(built).arg(kHealthyServers);
        if (offline > 0)
            failures << QStringLiteral("minute %1: %2 healthy servers marked offline").arg(minute).arg(offline);
        if (minute >= kJudgeFromMinute) {
            xs << minute;
            rss << sample.rssMiB;
            fds << sample.fds;
        }
    }

    if (xs.size() >= kFitSamplesNeeded) {
        const double rssPerHour = 60 * fieldcheck::fittedSlope(xs, rss);
        const double fdsPerHour = 60 * fieldcheck::fittedSlope(xs, fds);
        std::printf("growth from minute %d on (least-squares line): memory %+.2f MiB/hour, descriptors %+.1f/hour\n",
                    kJudgeFromMinute, rssPerHour, fdsPerHour);
        if (rssPerHour >= kMaxRssMiBPerHour)
            failures << QStringLiteral("memory grows %1 MiB/hour").arg(rssPerHour, 0, 'f', 2);
        if (fdsPerHour >= kMaxFdsPerHour)
            failures << QStringLiteral("descriptors grow %1/hour").arg(fdsPerHour, 0, 'f', 1);
    } else {
        std::printf("growth: not judged (needs samples from minute %d to %d at least)\n", kJudgeFromMinute,
                    kJudgeFromMinute + kFitSamplesNeeded - 1);
    }
    std::printf("lowest delivery of the healthy servers: %.1f %%\n", 100 * lowestDelivery);

    delete master;
    fleet.stop();
    for (const QString &f : failures)
        std::printf("FAIL: %s\n", qPrintable(f));
    std::printf("%s\n", failures.isEmpty() ? "soak passed" : "soak failed");
    return failures.isEmpty() ? 0 : 1;
}
