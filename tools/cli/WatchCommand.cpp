/*
 * Implements the watch subcommand, which checks every server of servers.ini with the ServerHealth
 * poll, either once as a monitoring plugin or continuously as an event stream. runWatch validates
 * the options, loads the list into a ServerTreeModel and builds ServerHealth over it. With --once,
 * checkOnce runs a single round in a local event loop and turns the online count into an OK,
 * WARNING or CRITICAL summary. Otherwise followListFile reloads the list on each roundDue, and
 * watchForever feeds ServerHealth's signals into LiveState to print each server's first state and
 * then every event; with --record it also passes them to a shared EventJournal.
 */
#include "WatchCommand.h"

#include "protocol/HttpClient.h"
#include "events/Event.h"
#include "events/EventIntake.h"
#include "events/EventJournal.h"
#include "events/JournalLocation.h"
#include "events/LiveState.h"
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
#include <QSet>
#include <QSocketNotifier>

#include <memory>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ksbcc::cli {

namespace {

// The monitoring-plugin convention.
enum PluginState { PluginOk = 0, PluginWarning = 1, PluginCritical = 2, PluginUnknown = 3 };
// Indexed by PluginState, so the order must match the enum values 0 to 3.
const char *const kPluginNames[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
// At most this many offline servers are named in the summary line; any others are only counted.
constexpr int kNamedOffline = 10;

// runWatch replaces these defaults with the parsed options; intervalMs starts from ServerHealth's
// default interval, converted to milliseconds.
struct Options {
    bool once = false;
    bool json = false;
    bool record = false;
    JournalLocation journal;
    int intervalMs = ServerHealth::kDefaultIntervalSeconds * 1000;
    int timeoutMs = 10000;
};

QString serverName(const ServerRecord &r)
{
    // A server without a user is named by its address alone; otherwise it appears as "address
    // (user)".
    return r.user.isEmpty() ? r.address : r.address + QStringLiteral(" (") + r.user + u')';
}

// Used for every failure in --once mode, so a monitoring system still gets a status line and exit
// code 3; with --json that line is a compact object with status UNKNOWN and the reason.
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
    // roundFinished is connected before the poll starts, and isPolling guards exec, so the loop is
    // entered only while that signal is still to come.
    health.pollNow();
    if (health.isPolling())
        loop.exec();

    const int total = health.serverCount();
    const int online = health.onlineCount();
    // All online is OK, some online is WARNING, none is CRITICAL: with 4 servers, 4 online is OK,
    // 1 online is WARNING and 0 is CRITICAL. runWatch stops a list without servers before this
    // point.
    const PluginState state = online == total ? PluginOk : online > 0 ? PluginWarning : PluginCritical;
    QStringList offline;
    QJsonArray offlineJson;
    // Only direct children of the root that are server keys are examined, in tree order, so
    // offline names follow the tree's order.
    const QStringList keys = tree.childKeys(kRootKey);
    for (const QString &key : keys) {
        if (isServerKey(key) && tree.offline(key)) {
            const ServerRecord r = decodeServerKey(key);
            // Names in the text line are escaped for control characters; the JSON form keeps
            // address and user as they are, since JSON encoding escapes such characters itself.
            offline << escapeControls(serverName(r));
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
        // With 13 offline servers the line names the first 10 and ends with " and 3 more".
        line += QStringLiteral("; offline: ") + QStringList(offline.mid(0, kNamedOffline)).join(QStringLiteral(", "));
        if (offline.size() > kNamedOffline)
            line += QStringLiteral(" and %1 more").arg(offline.size() - kNamedOffline);
    }
    // Performance data follows the bar in the plugin form label=value;warn;crit;min;max: the
    // online count, with min 0, max the total, and no warning or critical thresholds.
    line += QStringLiteral(" | online=%1;;;0;%2").arg(online).arg(total);
    io.writeLine(line);
    return state;
}

// Before each round, the list as it is on disk now: an operator edits it while watch runs.
// A list that cannot be read leaves the last one in use, with a word on standard error.
void followListFile(CliContext &io, ServerTreeModel &tree, ServerHealth &health, const AppState &state)
{
    // The last bytes and the last error live in shared pointers because the lambda outlives this
    // function. The comparison starts from the bytes state recorded at load, so an unchanged file
    // does not rebuild the tree at the first round.
    auto last = std::make_shared<QByteArray>(state.serverListOnDisk.value_or(QByteArray()));
    auto lastError = std::make_shared<QString>();
    // With health as the context object, the handler lasts as long as health, so io and tree,
    // which it captures by reference, must outlive health.
    QObject::connect(&health, &ServerHealth::roundDue, &health, [&io, &tree, last, lastError] {
        const FileRead read = readFileWithReason(serversIniPath());
        if (!read.error.isEmpty()) {
            // An error is reported once and again only when its text changes or after a good read,
            // so a list that stays unreadable does not print a line every round.
            if (read.error != *lastError)
                io.fail(QStringLiteral("watch: the server list could not be read, still checking the last one: ")
                        + read.error);
            *lastError = read.error;
            return;
        }
        lastError->clear();
        // Identical bytes leave the tree alone; only changed content rebuilds it, from the fields
        // parsed out of the new bytes.
        if (read.data == *last)
            return;
        *last = read.data;
        buildServerTree(tree, readServerFields(fromSingleByte(read.data)));
    });
}

// One line per event: "TIME ADDRESS USER STATE" for a server's state (as the first check tells
// it, then each change), "TIME ADDRESS USER KIND SUBJECT FROM TO" for the rest; or JSON.
void printEvent(CliContext &io, const Options &o, const Event &e)
{
    if (o.json) {
        // A JSON line carries eventToJson's keys, with user inserted here.
        QJsonObject object = eventToJson(e);
        object.insert(QStringLiteral("user"), e.user);
        io.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        return;
    }
    QStringList fields{eventTimeText(e.time), e.address, e.user};
    // A server's own event adds only its new state as the fourth field; every other kind adds its
    // kind name, subject, from and to.
    if (e.kind == EventKind::Server)
        fields << e.to;
    else
        fields << kindName(e.kind) << e.subject << e.from << e.to;
    // Names, subjects and values come from the servers: no control character reaches the terminal.
    for (QString &field : fields)
        field = escapeControls(field);
    io.writeLine(fields.join(u'\t'));
}

// The signal handler writes to the second end and a QSocketNotifier reads the first; -1 marks a
// pair that was never created.
int g_stopPipe[2] = {-1, -1};

void askToStop(int)
{
    // The handler does nothing but write one byte, and the event loop, noticing the readable
    // socket, quits; the journal flush then happens outside signal context.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// SIGTERM (systemd stopping the unit) and SIGINT end the event loop, so a recorder writes what
// waits before it goes.
void quitOnTermination()
{
    // If the socket pair cannot be made, no handler is installed, and both signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopPipe) != 0)
        return;
    // The notifier is parented to the application object, so it lives as long as the application
    // does.
    auto *notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), &QCoreApplication::quit);
    // The struct is zero-initialised so that no flags are set; the same handler serves both
    // signals.
    struct sigaction action = {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Runs until the process is stopped: the first state of every server, then every event.
int watchForever(CliContext &io, const Options &o, ServerHealth &health)
{
    LiveState live;
    live.setKeepUpdates(false);
    health.setFullReports(true);
    QSet<QString> baseline; // servers whose first state is out
    // The first queryEnded for a key prints an event built here with that server's initial online
    // or offline state; later queries only go to LiveState, whose eventsHappened prints the
    // changes.
    QObject::connect(&health, &ServerHealth::queryEnded, &live,
                     [&](const QString &key, const NoAnswerReason &reason) {
                         live.noteQueryEnded(key, reason);
                         if (baseline.contains(key))
                             return;
                         baseline.insert(key);
                         const ServerRecord r = decodeServerKey(key);
                         Event e;
                         e.time = QDateTime::currentDateTimeUtc();
                         e.address = r.address;
                         e.user = r.user;
                         e.server = eventServerText(QString(), r.address);
                         // No reason means the server answered, so it starts online; otherwise it
                         // starts offline, and the reason's text goes into detail.
                         e.to = reason.isNone() ? value::online() : value::offline();
                         e.detail = reason.isNone() ? QString() : reason.text();
                         printEvent(io, o, e);
                     });
    QObject::connect(&health, &ServerHealth::answerReceived, &live,
                     [&live](const QString &key, const StatusReport &lookup, const HttpResponse &reply) {
                         live.noteReply(key, lookup, reply);
                     });
    // Every event LiveState reports is printed, whether or not it is recorded.
    QObject::connect(&live, &LiveState::eventsHappened, &live, [&io, &o](const QList<Event> &events) {
        for (const Event &e : events)
            printEvent(io, o, e);
    });
    // A recorder takes part in the election of the shared journal, as the desktops do.
    std::unique_ptr<EventJournal> journal;
    std::unique_ptr<EventIntake> intake;
    // The intake is connected after the printing slot, and slots run in connection order, so each
    // batch of events is printed before the journal takes it.
    if (o.record) {
        journal = std::make_unique<EventJournal>(EventJournal::defaultPath());
        journal->setShared(o.journal);
        journal->open(EventJournal::retentionDaysFromSettings());
        // A journal that did not become shared ends the command with ExitError, with the journal's
        // own warning as the reason.
        if (!journal->isShared()) {
            io.fail(QStringLiteral("watch: ") + journal->warning());
            return ExitError;
        }
        intake = std::make_unique<EventIntake>(*journal);
        QObject::connect(&live, &LiveState::eventsHappened, intake.get(), &EventIntake::take);
        QObject::connect(&live, &LiveState::baselineSeen, journal.get(), &EventJournal::compareStates);
        QObject::connect(&health, &ServerHealth::roundDue, journal.get(), &EventJournal::tick);
        // Each change of the shared state is reported on standard error: recording, standing by
        // for another workstation, or offline with the reason.
        QObject::connect(journal.get(), &EventJournal::sharedStateChanged, journal.get(),
                         [&io](bool online, bool recorder, const QString &why) {
                             io.fail(online ? (recorder ? QStringLiteral("watch: recording the fleet's changes")
                                                        : QStringLiteral("watch: another workstation records; standing by"))
                                            : QStringLiteral("watch: the journal is offline, keeping events: ") + why);
                         });
        // Signals are caught only when recording, so a recorder leaves exec and flushes its
        // journal, while a plain watch ends by the signals' default action.
        quitOnTermination();
    }
    // The first round starts here, at once.
    health.pollNow();
    // exec returns only when the application quits, and its code becomes the command's exit code
    // after the journal flush.
    const int code = QCoreApplication::exec();
    if (journal)
        journal->flush();
    return code;
}

} // namespace

int runWatch(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Checks every server of servers.ini as the desktop program's health poll does, and keeps\n"
            "checking: first each server's state, \"TIME<TAB>ADDRESS<TAB>USER<TAB>online|offline\", then\n"
            "one line per event: the same for a server that stops or starts answering, and\n"
            "\"TIME<TAB>ADDRESS<TAB>USER<TAB>KIND<TAB>SUBJECT<TAB>FROM<TAB>TO\" for every other change of its\n"
            "report (kinds: input, output, engine, power, camera, alert, name, version, admin). With --json,\n"
            "one object per line with the keys time, address, user, server, kind, subject, from, to (and\n"
            "state for a server's own). Runs until stopped; servers.ini is read again before every check,\n"
            "so edits count without a restart.\n"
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
    parser.addOption(QCommandLineOption(QStringLiteral("record"),
                                        QStringLiteral("Records the fleet's changes in the shared journal when no other workstation does (a headless recorder).")));
    parser.addOption(QCommandLineOption(QStringLiteral("journal"),
                                        QStringLiteral("The shared journal for --record: postgresql://user@host:port/database (default: $KSBCC_JOURNAL, then the Journal setting)."),
                                        QStringLiteral("URL")));
    QStringList sub = args;
    sub[0] = QStringLiteral("watch");

    Options o;
    // Both flags are looked up in the raw arguments before parsing, so a parse failure can still
    // be answered in the --once form, JSON included.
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
    // The interval is a number of seconds from 0.1 to 86400, fractions allowed: 0.1 is 100 ms and
    // 86400 is one day.
    if (!intervalOk || seconds < 0.1 || seconds > 86400)
        wrong = QStringLiteral("--interval needs a number of seconds from 0.1 to 86400");
    else if (!timeoutOk || o.timeoutMs < 0)
        wrong = QStringLiteral("--timeout needs a number of milliseconds (0 or more)");
    if (!wrong.isEmpty()) {
        io.fail(QStringLiteral("watch: ") + wrong);
        // A wrong value goes to standard error in both modes; --once also prints the UNKNOWN line
        // and exits with 3.
        return o.once ? unknown(io, o, wrong) : ExitError;
    }
    // 2.5 seconds becomes 2500 ms; int truncates any fraction of a millisecond.
    o.intervalMs = int(seconds * 1000);
    o.record = parser.isSet(QStringLiteral("record"));
    // --record needs the continuous mode and a shared journal; the --journal value goes through
    // journalText before it is parsed into o.journal.
    if (o.record) {
        QString problem;
        if (o.once)
            problem = QStringLiteral("--record keeps watching; it does not go with --once");
        else if (!parseJournalLocation(journalText(parser.value(QStringLiteral("journal"))), &o.journal, &problem))
            problem = QStringLiteral("--journal: ") + problem;
        else if (!o.journal.shared)
            problem = QStringLiteral("--record needs a shared journal: --journal postgresql://user@host:port/database");
        if (!problem.isEmpty()) {
            io.fail(QStringLiteral("watch: ") + problem);
            return ExitError;
        }
    }

    ServerTreeModel tree;
    AppState state;
    // Unlike tree, this reads the real servers.ini, and state is passed on so that followListFile
    // starts from the bytes recorded in it.
    loadServerList(tree, serversIniPath(), state);
    QString problem = state.unreadServerList;
    // An unreadable list and a list without servers are both refused; in --once mode either one
    // becomes UNKNOWN.
    if (problem.isEmpty() && serverFieldsOf(tree).isEmpty())
        problem = QStringLiteral("no servers in the list");
    if (!problem.isEmpty()) {
        io.fail(QStringLiteral("watch: ") + problem);
        return o.once ? unknown(io, o, problem) : ExitError;
    }

    // Timeout and interval are set before any poll begins in either mode.
    ServerHealth health(tree, HttpClient::instance());
    health.setTimeoutMs(o.timeoutMs);
    health.setIntervalMs(o.intervalMs);
    if (o.once)
        return checkOnce(io, o, tree, health);
    // The list-following handler is connected before watchForever starts polling.
    followListFile(io, tree, health, state);
    return watchForever(io, o, health);
}

} // namespace ksbcc::cli
