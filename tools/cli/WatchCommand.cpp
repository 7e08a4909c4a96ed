#include "WatchCommand.h"

#include "protocol/HttpClient.h"
#include "fleet/ServerHealth.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Codepage.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace ksbcc::cli {

namespace {

// The monitoring-plugin convention.
enum PluginState { PluginOk = 0, PluginWarning = 1, PluginCritical = 2, PluginUnknown = 3 };
const char *const kPluginNames[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
constexpr int kNamedOffline = 10;

struct Options {
    bool once = false;
    bool json = false;
    int intervalMs = ServerHealth::kDefaultIntervalSeconds * 1000;
    int timeoutMs = 10000;
};

QString serverName(const ServerRecord &r)
{
    return r.user.isEmpty() ? r.address : r.address + QStringLiteral(" (") + r.user + u')';
}

int unknown(CliContext &io, const Options &o, const QString &why)
{
    if (o.json)
        io.write(QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("UNKNOWN")},
                                           {QStringLiteral("message"), why}})
                     .toJson(QJsonDocument::Compact)
                 + '\n');
    else
        io.writeLine(QStringLiteral("FLEET UNKNOWN - ") + why);
    return PluginUnknown;
}

// One round over every server; the summary line and the plugin's exit code.
int checkOnce(CliContext &io, const Options &o, ServerTreeModel &tree, ServerHealth &health)
{
    QEventLoop loop;
    QObject::connect(&health, &ServerHealth::roundFinished, &loop, &QEventLoop::quit);
    health.pollNow();
    if (health.isPolling())
        loop.exec();

    const int total = health.serverCount();
    const int online = health.onlineCount();
    const PluginState state = online == total ? PluginOk : online > 0 ? PluginWarning : PluginCritical;
    QStringList offline;
    QJsonArray offlineJson;
    const QStringList keys = tree.childKeys(kRootKey);
    for (const QString &key : keys) {
        if (isServerKey(key) && tree.offline(key)) {
            const ServerRecord r = decodeServerKey(key);
            offline << serverName(r);
            offlineJson.append(QJsonObject{{QStringLiteral("address"), r.address}, {QStringLiteral("user"), r.user}});
        }
    }
    if (o.json) {
        io.write(QJsonDocument(QJsonObject{{QStringLiteral("status"), QString::fromLatin1(kPluginNames[state])},
                                           {QStringLiteral("online"), online},
                                           {QStringLiteral("total"), total},
                                           {QStringLiteral("offline"), offlineJson}})
                     .toJson(QJsonDocument::Compact)
                 + '\n');
        return state;
    }
    QString line = QStringLiteral("FLEET %1 - %2 of %3 servers online")
                       .arg(QString::fromLatin1(kPluginNames[state]))
                       .arg(online)
                       .arg(total);
    if (!offline.isEmpty()) {
        line += QStringLiteral("; offline: ") + QStringList(offline.mid(0, kNamedOffline)).join(QStringLiteral(", "));
        if (offline.size() > kNamedOffline)
            line += QStringLiteral(" and %1 more").arg(offline.size() - kNamedOffline);
    }
    line += QStringLiteral(" | online=%1;;;0;%2").arg(online).arg(total);
    io.writeLine(line);
    return state;
}

// Before each round, the list as it is on disk now: an operator edits it while watch runs.
// A list that cannot be read leaves the last one in use, with a word on standard error.
void followListFile(CliContext &io, ServerTreeModel &tree, ServerHealth &health, const AppState &state)
{
    auto last = std::make_shared<QByteArray>(state.serverListOnDisk.value_or(QByteArray()));
    auto lastError = std::make_shared<QString>();
    QObject::connect(&health, &ServerHealth::roundDue, &health, [&io, &tree, last, lastError] {
        const FileRead read = readFileWithReason(serversIniPath());
        if (!read.error.isEmpty()) {
            if (read.error != *lastError)
                io.fail(QStringLiteral("watch: the server list could not be read, still checking the last one: ")
                        + read.error);
            *lastError = read.error;
            return;
        }
        lastError->clear();
        if (read.data == *last)
            return;
        *last = read.data;
        buildServerTree(tree, readServerFields(fromSingleByte(read.data)));
    });
}

// Runs until the process is stopped: the first state of every server, then each change.
int watchForever(CliContext &io, const Options &o, ServerHealth &health)
{
    QHash<QString, bool> shown;
    const auto report = [&io, &o, &shown](const QString &key, bool online) {
        const auto it = shown.constFind(key);
        if (it != shown.cend() && *it == online)
            return;
        shown.insert(key, online);
        const QDateTime now = QDateTime::currentDateTime();
        const QString time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
        const ServerRecord r = decodeServerKey(key);
        const QString state = online ? QStringLiteral("online") : QStringLiteral("offline");
        if (o.json)
            io.write(QJsonDocument(QJsonObject{{QStringLiteral("time"), time},
                                               {QStringLiteral("address"), r.address},
                                               {QStringLiteral("user"), r.user},
                                               {QStringLiteral("state"), state}})
                         .toJson(QJsonDocument::Compact)
                     + '\n');
        else
            io.writeLine(QStringList{time, r.address, r.user, state}.join(u'\t'));
    };
    QObject::connect(&health, &ServerHealth::serverStateChanged, &health, report);
    QObject::connect(&health, &ServerHealth::serverAnswered, &health,
                     [report](const QString &key) { report(key, true); });
    health.pollNow();
    return QCoreApplication::exec();
}

} // namespace

int runWatch(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Checks every server of servers.ini as the desktop program's health poll does, and keeps\n"
            "checking: one line per change of a server's state (first its state at the first check),\n"
            "\"TIME<TAB>ADDRESS<TAB>USER<TAB>online|offline\", or one JSON object per line with --json.\n"
            "Runs until stopped; servers.ini is read again before every check, so edits count without a restart.\n"
            "With --once: checks every server once and prints a one-line summary, with the exit codes of\n"
            "monitoring plugins: 0 OK (all online), 1 WARNING (some offline), 2 CRITICAL (all offline),\n"
            "3 UNKNOWN (no servers, an unreadable list or wrong arguments)."));
    parser.addOption(QCommandLineOption(QStringLiteral("interval"),
                                        QStringLiteral("Seconds between checks (default 60)."),
                                        QStringLiteral("S"), QStringLiteral("60")));
    parser.addOption(QCommandLineOption(QStringLiteral("timeout"),
                                        QStringLiteral("Time-out per phase in milliseconds (default 10000)."),
                                        QStringLiteral("MS"), QStringLiteral("10000")));
    parser.addOption(QCommandLineOption(QStringLiteral("once"), QStringLiteral("One check of every server, then exit.")));
    QStringList sub = args;
    sub[0] = QStringLiteral("watch");

    Options o;
    o.once = sub.contains(QStringLiteral("--once"));
    o.json = sub.contains(QStringLiteral("--json"));
    if (auto stop = parseSubcommand(io, parser, sub, 0, 0))
        return *stop != ExitOk && o.once ? unknown(io, o, QStringLiteral("wrong arguments (see ksbcc-cli watch --help)"))
                                         : *stop;
    bool intervalOk = false;
    bool timeoutOk = false;
    const double seconds = parser.value(QStringLiteral("interval")).toDouble(&intervalOk);
    o.timeoutMs = parser.value(QStringLiteral("timeout")).toInt(&timeoutOk);
    QString wrong;
    if (!intervalOk || seconds < 0.1 || seconds > 86400)
        wrong = QStringLiteral("--interval needs a number of seconds from 0.1 to 86400");
    else if (!timeoutOk || o.timeoutMs < 0)
        wrong = QStringLiteral("--timeout needs a number of milliseconds (0 or more)");
    if (!wrong.isEmpty()) {
        io.fail(QStringLiteral("watch: ") + wrong);
        return o.once ? unknown(io, o, wrong) : ExitError;
    }
    o.intervalMs = int(seconds * 1000);

    ServerTreeModel tree;
    AppState state;
    loadServerList(tree, serversIniPath(), state);
    QString problem = state.unreadServerList;
    if (problem.isEmpty() && serverFieldsOf(tree).isEmpty())
        problem = QStringLiteral("no servers in the list");
    if (!problem.isEmpty()) {
        io.fail(QStringLiteral("watch: ") + problem);
        return o.once ? unknown(io, o, problem) : ExitError;
    }

    ServerHealth health(tree, HttpClient::instance());
    health.setTimeoutMs(o.timeoutMs);
    health.setIntervalMs(o.intervalMs);
    if (o.once)
        return checkOnce(io, o, tree, health);
    followListFile(io, tree, health, state);
    return watchForever(io, o, health);
}

} // namespace ksbcc::cli
