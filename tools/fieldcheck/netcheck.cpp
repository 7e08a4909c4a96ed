// ksbcc-netcheck --condition NAME --host ADDRESS [--sim-prefix "ip netns exec NS"] [--delay MS,JITTER]
//                [--outage-down CMD --outage-up CMD] [--reference FILE] [--fleetsim PATH]
// One condition of scripts/network-check: the program (its main window, offscreen) against 50
// simulated servers across a shaped link. Refreshes, runs a 3 x 3 grid, lets the health poll
// work, sends remote commands, and prints one table row ("row ...") plus a verdict.
#include "EventWait.h"
#include "FleetProcess.h"
#include "StallWatch.h"

#include "admin/CommandCatalogue.h"
#include "admin/CommandDelivery.h"
#include "app/Master.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/HttpClient.h"
#include "servers/CameraListModel.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoStreamControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QProcess>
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

constexpr int kServers = 50;
constexpr int kCameras = 3;
constexpr int kGridCells = 9;
constexpr int kHealthSeconds = 5;
constexpr int kSteadyMs = 20000;
constexpr int kOutageMs = 20000;
constexpr int kCommands = 6;
constexpr qint64 kMaxStallMs = 100;

QString serverName(int i)
{
    return QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0'));
}

bool writeFleet(const QString &path)
{
    QJsonArray servers;
    for (int i = 1; i <= kServers; ++i) {
        QJsonArray cameras;
        for (int c = 1; c <= kCameras; ++c)
            cameras.append(QJsonObject{{QStringLiteral("device"), c}, {QStringLiteral("name"), QStringLiteral("%1 cam %2").arg(serverName(i)).arg(c)}});
        servers.append(QJsonObject{
            {QStringLiteral("name"), serverName(i)}, {QStringLiteral("user"), QStringLiteral("op")},
            {QStringLiteral("password"), QStringLiteral("pw")}, {QStringLiteral("SYN"), QStringLiteral("Site %1").arg(i)},
            {QStringLiteral("SVR"), QStringLiteral("5.3.0.1854")}, {QStringLiteral("cameras"), cameras},
            // A fixed clock: the tree shows it, and every run must build the same tree.
            {QStringLiteral("date"), QStringLiteral("Mon, 07 Dec 2026 12:00:00 GMT")},
            {QStringLiteral("inputs"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("name"), QStringLiteral("Door")}, {QStringLiteral("state"), QStringLiteral("1")}}}},
            {QStringLiteral("outputs"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("name"), QStringLiteral("Siren")}, {QStringLiteral("state"), QStringLiteral("0")}}}},
        });
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(QJsonObject{{QStringLiteral("servers"), servers}}).toJson()) > 0 && file.commit();
}

// The tree as texts, one line per node, indented by depth: the same on every link when every
// server answered. A server that did not answer in time shows "Connecting..." and no children.
void dumpTree(const ServerTreeModel &tree, const QString &key, int depth, QStringList &out)
{
    for (const QString &child : tree.childKeys(key)) {
        out << QString(depth * 2, u' ') + tree.text(child);
        dumpTree(tree, child, depth + 1, out);
    }
}

struct TreeVerdict {
    bool same = false;
    int connecting = 0;
    QString firstDifference;
};

// Compares with the clean link's tree, allowing servers that are "Connecting..." instead of
// their branch.
TreeVerdict compareTree(const ServerTreeModel &tree, const QStringList &serverKeys, const QStringList &reference)
{
    TreeVerdict v;
    QStringList got;
    for (const QString &key : serverKeys) {
        if (tree.text(key) == QLatin1String("Connecting...") && tree.childCount(key) == 0)
            ++v.connecting;
    }
    dumpTree(tree, QString(), 0, got);
    // Servers and their branches in order: walk both, skipping a reference branch where the
    // tree has a bare "Connecting..." node.
    qsizetype r = 0, g = 0;
    while (r < reference.size() && g < got.size()) {
        if (reference[r] == got[g]) {
            ++r;
            ++g;
            continue;
        }
        if (got[g] == QLatin1String("Connecting...") && !reference[r].startsWith(u' ')) {
            ++g;
            ++r;
            while (r < reference.size() && reference[r].startsWith(u' '))
                ++r;
            continue;
        }
        v.firstDifference = QStringLiteral("line %1: \"%2\" where the clean link gave \"%3\"").arg(g + 1).arg(got[g], reference[r]);
        return v;
    }
    v.same = r == reference.size() && g == got.size();
    if (!v.same)
        v.firstDifference = QStringLiteral("%1 lines where the clean link gave %2").arg(got.size()).arg(reference.size());
    return v;
}

// Runs a shaping command while the event loop goes on: the check's own waiting must not show
// up as a stall of the program.
bool runShell(const QString &command)
{
    if (command.isEmpty())
        return true;
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    waitFor([&process] { return process.state() == QProcess::NotRunning; }, 30000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KSBCC_LANG", "en");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString condition = QStringLiteral("clean"), host, prefix, delay, outageDown, outageUp, referenceFile;
    QString fleetsim = FleetProcess::defaultProgram();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &key = args.at(i), &value = args.at(i + 1);
        if (key == QLatin1String("--condition"))
            condition = value;
        else if (key == QLatin1String("--host"))
            host = value;
        else if (key == QLatin1String("--sim-prefix"))
            prefix = value;
        else if (key == QLatin1String("--delay"))
            delay = value;
        else if (key == QLatin1String("--outage-down"))
            outageDown = value;
        else if (key == QLatin1String("--outage-up"))
            outageUp = value;
        else if (key == QLatin1String("--reference"))
            referenceFile = value;
        else if (key == QLatin1String("--fleetsim"))
            fleetsim = value;
    }
    if (host.isEmpty()) {
        std::fprintf(stderr, "usage: ksbcc-netcheck --condition NAME --host ADDRESS [...]\n");
        return 2;
    }
    const bool outage = !outageDown.isEmpty();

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
    const QString requestLog = home.filePath(QStringLiteral("requests.log"));
    if (!writeFleet(fleetFile))
        return 1;
    QStringList command = prefix.split(u' ', Qt::SkipEmptyParts);
    command << fleetsim << fleetFile << QStringLiteral("--host") << host << QStringLiteral("--servers-ini")
            << serversIni << QStringLiteral("--request-log") << requestLog;
    if (!delay.isEmpty())
        command << QStringLiteral("--delay") << delay;
    FleetProcess fleet;
    if (!fleet.start(command)) {
        std::fprintf(stderr, "%s\n", qPrintable(fleet.error()));
        return 1;
    }
    QStringList serverKeys;
    QList<ServerRecord> records;
    for (int i = 1; i <= kServers; ++i) {
        records.append(ServerRecord{fleet.addresses().value(serverName(i)), QStringLiteral("op"), QStringLiteral("pw")});
        serverKeys << serverKey(records.last());
    }

    QStringList failures;
    auto *master = new Master;
    master->resize(1400, 900);
    auto *refresh = serverRefresh(*master);
    auto *health = serverHealth(*master);
    if (!refresh || !health)
        return 1;
    int refreshes = 0;
    QElapsedTimer refreshClock;
    qint64 refreshMs = 0;
    QObject::connect(refresh, &ServerRefresh::started, &app, [&refreshClock] { refreshClock.start(); });
    QObject::connect(refresh, &ServerRefresh::finished, &app, [&] {
        ++refreshes;
        refreshMs = refreshClock.elapsed();
    });
    QList<GridWindow *> grids;
    auto pictures = [&grids] {
        qint64 n = 0;
        for (GridWindow *g : grids) {
            for (VideoStreamControl *c : g->cells())
                n += c->picturesReceived();
        }
        return n;
    };
    fieldcheck::StallWatch stalls;
    master->show(); // the program's own start: servers, then the refresh (after a second)
    runFor(500);    // the window's first painting is not what this check measures
    stalls.start();
    stalls.setPhase("refresh");
    if (!waitFor([&] { return refreshes > 0; }, 180000)) {
        std::fprintf(stderr, "the refresh did not finish\n");
        return 1;
    }
    const double firstRefreshS = refreshMs / 1000.0;

    // The tree against the clean link's.
    QStringList tree;
    dumpTree(master->serverModel(), QString(), 0, tree);
    QStringList reference;
    QFile refFile(referenceFile);
    if (!referenceFile.isEmpty() && refFile.exists() && refFile.open(QIODevice::ReadOnly))
        reference = QString::fromUtf8(refFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    TreeVerdict verdict;
    if (reference.isEmpty()) {
        if (!referenceFile.isEmpty()) {
            QSaveFile out(referenceFile);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(tree.join(u'\n').toUtf8() + '\n');
                out.commit();
            }
        }
        reference = tree;
    }
    verdict = compareTree(master->serverModel(), serverKeys, reference);
    if (!verdict.same)
        failures << QStringLiteral("the tree differs from the clean link's: ") + verdict.firstDifference;

    // A 3 x 3 grid of the first camera of nine servers, opened as an operator does.
    CameraListModel &list = master->cameraModel();
    int checked = 0;
    for (const QString &key : list.keys()) {
        const bool first = list.text(key).contains(QLatin1String(" cam 1"));
        list.setChecked(key, first && checked < kGridCells);
        checked += first ? 1 : 0;
    }
    stalls.setPhase("grid opening");
    master->seeCamerasButton()->click();
    const QList<QMdiSubWindow *> open = master->windowArea()->subWindowList();
    if (open.size() != 1 || !qobject_cast<GridWindow *>(open.first())) {
        std::fprintf(stderr, "the grid did not open\n");
        return 1;
    }
    auto *grid = qobject_cast<GridWindow *>(open.first());
    grids << grid;
    const int cycleMs = grid->interval() * int(grid->cells().size());

    // Steady traffic, the health poll at work.
    int falseOffline = 0;
    QObject::connect(health, &ServerHealth::serverStateChanged, &app, [&](const QString &, bool online) {
        if (!online && !outage)
            ++falseOffline;
    });
    const qint64 before = pictures();
    stalls.setPhase("steady");
    runFor(kSteadyMs);
    const double picturesPerSecond = (pictures() - before) * 1000.0 / kSteadyMs;
    if (picturesPerSecond <= 0)
        failures << QStringLiteral("the grid delivered no pictures");

    // Remote commands, each with a text of its own so that the simulator's log can count it.
    struct Sent {
        QString token;
        bool delivered = false;
    };
    QList<Sent> sent;
    auto sendOne = [&](int n) {
        const QString token = QStringLiteral("netcheck-%1-%2").arg(condition).arg(n);
        const CommandDelivery d = sendCommand(HttpClient::instance(), Commands::commandUrl(records.at(10 + n), Commands::message(token)));
        sent.append({token, d.delivered});
    };
    stalls.setPhase("commands");
    for (int n = 0; n < (outage ? kCommands / 2 : kCommands); ++n)
        sendOne(n);

    QString recovery = QStringLiteral("-"), healthText = QStringLiteral("%1 falsely offline").arg(falseOffline);
    if (outage) {
        // The link goes down for 20 s just after a health round: a round the cut splits leaves the
        // servers it asked before the cut online, and the next round starts an interval after the
        // split one's time-outs, too late to fail within 20 s. Cut there, a whole round falls in it.
        bool roundDone = false;
        const auto round = QObject::connect(health, &ServerHealth::roundFinished, &app, [&] { roundDone = true; });
        if (!waitFor([&] { return roundDone; }, (kHealthSeconds + 15) * 1000))
            failures << QStringLiteral("the health poll finished no round before the outage");
        QObject::disconnect(round);
        // Commands are sent into the outage.
        stalls.setPhase("outage");
        if (!runShell(outageDown))
            failures << QStringLiteral("the outage command failed");
        QElapsedTimer outageClock;
        outageClock.start();
        bool up = false;
        QTimer::singleShot(kOutageMs, &app, [&] {
            if (!runShell(outageUp))
                failures << QStringLiteral("the command that ends the outage failed");
            up = true;
        });
        int mostOffline = 0;
        QTimer offlineCount;
        QObject::connect(&offlineCount, &QTimer::timeout, &app, [&] {
            mostOffline = qMax(mostOffline, health->serverCount() - health->onlineCount());
        });
        offlineCount.start(200);
        runFor(2000);
        for (int n = kCommands / 2; n < kCommands; ++n)
            sendOne(n); // may wait for the link in a local event loop, as the program does
        waitFor([&] { return up; }, kOutageMs + 5000);
        stalls.setPhase("recovery");
        QElapsedTimer since;
        since.start();
        QList<int> received;
        for (VideoStreamControl *c : grid->cells())
            received << c->picturesReceived();
        auto allNew = [&] {
            for (int i = 0; i < grid->cells().size(); ++i) {
                if (grid->cells().at(i)->picturesReceived() <= received.at(i))
                    return false;
            }
            return true;
        };
        const bool recovered = waitFor(allNew, 60000);
        const qint64 recoveryMs = since.elapsed();
        recovery = recovered ? QStringLiteral("%1 s (2 cycles %2 s)").arg(recoveryMs / 1000.0, 0, 'f', 1).arg(2 * cycleMs / 1000.0, 0, 'f', 1)
                             : QStringLiteral("none in 60 s");
        if (!recovered || recoveryMs > 2 * cycleMs)
            failures << QStringLiteral("the grid took %1 ms to recover (two cycles: %2 ms)").arg(recoveryMs).arg(2 * cycleMs);
        const bool back = waitFor([&] { return health->onlineCount() == health->serverCount(); }, 60000);
        offlineCount.stop();
        healthText = QStringLiteral("%1 offline, back %2").arg(mostOffline).arg(back ? QStringLiteral("in %1 s").arg(since.elapsed() / 1000.0, 0, 'f', 1) : QStringLiteral("no"));
        if (mostOffline < kServers)
            failures << QStringLiteral("the health poll marked %1 of %2 servers offline during the outage").arg(mostOffline).arg(kServers);
        if (!back)
            failures << QStringLiteral("the health poll did not mark every server back online");
    } else if (falseOffline > 0) {
        failures << QStringLiteral("the health poll marked %1 answering servers offline").arg(falseOffline);
    }

    // A second refresh after everything: the same tree again.
    const int refreshesBefore = refreshes;
    stalls.setPhase("second refresh");
    master->RefreshServers();
    if (!waitFor([&] { return refreshes > refreshesBefore; }, 180000))
        failures << QStringLiteral("the second refresh did not finish");
    const TreeVerdict again = compareTree(master->serverModel(), serverKeys, reference);
    if (!again.same)
        failures << QStringLiteral("after the run the tree differs: ") + again.firstDifference;
    stalls.stop();

    delete master;
    fleet.stop();

    // Each command counted where it arrived.
    QFile log(requestLog);
    QByteArray logged;
    if (log.open(QIODevice::ReadOnly))
        logged = log.readAll();
    int delivered = 0, arrived = 0, twice = 0, unreported = 0;
    for (const Sent &s : sent) {
        const int n = int(logged.count(s.token.toLatin1()));
        delivered += s.delivered ? 1 : 0;
        arrived += n > 0 ? 1 : 0;
        twice += n > 1 ? 1 : 0;
        if (s.delivered && n == 0)
            failures << QStringLiteral("command %1 reported delivered but never arrived").arg(s.token);
        unreported += !s.delivered && n > 0 ? 1 : 0;
    }
    if (twice > 0)
        failures << QStringLiteral("%1 commands arrived more than once").arg(twice);
    if (stalls.longestProgramMs() > kMaxStallMs)
        failures << QStringLiteral("the program stalled the GUI thread %1 ms in \"%2\"")
                        .arg(stalls.longestProgramMs()).arg(QLatin1String(stalls.longestProgramPhase()));

    const QString treeText = verdict.same && again.same
        ? (verdict.connecting + again.connecting ? QStringLiteral("same, %1+%2 Connecting...").arg(verdict.connecting).arg(again.connecting) : QStringLiteral("same"))
        : QStringLiteral("DIFFERENT");
    std::printf("row %s|%.1f s|%s|%.1f|%s|%s|%lld ms (%lld waiting for a CPU)|%lld ms in %s|%lld/%d/%d/%d/%d\n", qPrintable(condition),
                firstRefreshS, qPrintable(treeText), picturesPerSecond, qPrintable(recovery), qPrintable(healthText),
                qlonglong(stalls.longestMs()), qlonglong(stalls.longestWaitMs()), qlonglong(stalls.longestProgramMs()),
                stalls.longestProgramPhase(), qlonglong(sent.size()), delivered,
                arrived, twice, unreported);
    for (const QString &f : failures)
        std::printf("FAIL %s: %s\n", qPrintable(condition), qPrintable(f));
    return failures.isEmpty() ? 0 : 1;
}
