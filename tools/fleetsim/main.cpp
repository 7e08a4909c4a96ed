// ksbcc-fleetsim <fleet-file> [--servers-ini PATH] [--domain NAME] [--host ADDRESS]
//                [--delay MS,JITTER] [--chaos SEED] [--request-log PATH] [--tls CERT.pem,KEY.pem]
// Starts the simulated fleet, prints the ports and the look-up URL, runs until SIGINT/SIGTERM.
#include "Chaos.h"
#include "DelayRelay.h"
#include "Fleet.h"
#include "FleetSpec.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Socket pair that carries signals into the event loop: onSignal writes to end 1 and the notifier
// in main reads end 0. It stays {-1, -1} until socketpair succeeds, just before the handlers are
// installed.
int g_signalFd[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // A single write is one of the few calls usable in a signal handler. Only the byte's arrival
    // matters, not its value.
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &byte, 1);
}

// The client's list line: every byte as three decimal digits (address TAB user TAB password).
QByteArray codedRecord(const QString &address, const QString &user, const QString &password)
{
    // Example: "a", tab, "b" gives the bytes 97, 9 and 98, so the output is "097009098".
    const QByteArray text = (address + u'\t' + user + u'\t' + password).toLatin1();
    QByteArray out;
    for (const char c : text)
        out += QByteArray::number(static_cast<unsigned char>(c)).rightJustified(3, '0');
    return out;
}

// Each simulated server listens on a port of its own and holds its open connections: a large
// fleet needs far more descriptors than a session's usual soft limit.
void raiseOpenFileLimit()
{
    rlimit limit{};
    // Only the soft limit is raised, and only up to the hard limit. If either call fails, the
    // limit stays as it was and startup continues.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

const char *const kUsage =
    "usage: ksbcc-fleetsim <fleet-file.json|.ini> [--servers-ini PATH] [--domain NAME]\n"
    "                      [--host ADDRESS] [--delay MS,JITTER] [--chaos SEED] [--request-log PATH]\n"
    "                      [--tls CERT.pem,KEY.pem]\n"
    "\n"
    "Starts the simulated servers of the fleet file, each on a port of its own, and the\n"
    "dynamic-address look-up service; prints \"lookup URL\", one \"server NAME ADDRESS FAILURE\" line\n"
    "per server and \"ready\"; runs until SIGINT or SIGTERM (then prints \"stopped\").\n"
    "\n"
    "  --servers-ini PATH   writes the control center's server list for the fleet to PATH\n"
    "  --domain NAME        the domain of dynamic-address accounts in that list (kelvarok-ip.net)\n"
    "  --host ADDRESS       the address the servers listen on (127.0.0.1)\n"
    "  --delay MS,JITTER    holds every chunk MS +- JITTER ms each way (a slow link)\n"
    "  --chaos SEED         servers marked \"chaos\" switch between failures every 5 s\n"
    "  --request-log PATH   appends \"SERVER METHOD TARGET\" for every request\n"
    "  --tls CERT,KEY       every server speaks HTTPS with that certificate and key (PEM files)\n"
    "  -h, --help           prints this help\n";

} // namespace

int main(int argc, char *argv[])
{
    raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    QString fleetFile, serversIni, domain = QStringLiteral("kelvarok-ip.net"), requestLog;
    QStringList tls; // certificate and key: every server speaks HTTPS
    QHostAddress host(QHostAddress::LocalHost);
    int delayMs = -1, jitterMs = 0;
    qint64 chaosSeed = -1;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // An option that takes a value matches only when a value follows. Otherwise it falls
        // through to the last branch and, since it starts with "--", is reported as unknown.
        const bool hasValue = i + 1 < args.size();
        if (args.at(i) == QLatin1String("--help") || args.at(i) == QLatin1String("-h")) {
            out << kUsage;
            return 0;
        }
        if (args.at(i) == QLatin1String("--servers-ini") && hasValue)
            serversIni = args.at(++i);
        else if (args.at(i) == QLatin1String("--domain") && hasValue)
            domain = args.at(++i);
        else if (args.at(i) == QLatin1String("--host") && hasValue && host.setAddress(args.at(i + 1)))
            ++i;
        else if (args.at(i) == QLatin1String("--delay") && hasValue) {
            // "--delay 50" alone gives jitter 0, because value(1) of a one-element list is empty.
            // Non-numeric parts become 0.
            const QStringList parts = args.at(++i).split(u',');
            delayMs = parts.value(0).toInt();
            jitterMs = parts.value(1).toInt();
        } else if (args.at(i) == QLatin1String("--chaos") && hasValue)
            chaosSeed = args.at(++i).toUInt();
        else if (args.at(i) == QLatin1String("--request-log") && hasValue)
            requestLog = args.at(++i);
        else if (args.at(i) == QLatin1String("--tls") && hasValue && args.at(i + 1).count(u',') == 1)
            tls = args.at(++i).split(u',');
        else if (fleetFile.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            fleetFile = args.at(i);
        else {
            err << "unknown argument: " << args.at(i) << " (see --help)" << Qt::endl;
            // Exit code 2 is used for usage errors, and 1 for the setup failures below.
            return 2;
        }
    }
    if (fleetFile.isEmpty()) {
        err << kUsage;
        return 2;
    }

    fleetsim::FleetSpec description;
    QString error;
    if (!fleetsim::FleetSpec::fromFile(fleetFile, &description, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    for (fleetsim::ServerState &st : description.servers) {
        if (!tls.isEmpty()) {
            st.tlsCertificateFile = tls.at(0);
            st.tlsKeyFile = tls.at(1);
        }
    }
    fleetsim::Fleet fleet;
    // Nothing in this process reads the log; --request-log writes each request as it comes.
    fleet.setRecordBudget(0);
    // With a delay, servers listen on loopback and a relay on the host's same port stands
    // in front of each.
    fleet.setHost(host, delayMs >= 0 ? QHostAddress(QHostAddress::LocalHost) : host);
    if (!fleet.start(description, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    if (delayMs >= 0) {
        for (const fleetsim::SimServer *s : fleet.servers()) {
            // Parenting each relay to fleet ties its lifetime to the fleet object.
            auto *relay = new fleetsim::DelayRelay(delayMs, jitterMs, s->port(), &fleet);
            // If any relay cannot bind, the program exits with code 1.
            if (!relay->listen(host, s->port(), QHostAddress(QHostAddress::LocalHost), s->port())) {
                err << "cannot listen for the relay of " << s->state().name << Qt::endl;
                return 1;
            }
        }
    }
    // The QFile exists even without --request-log so the lambda can capture it by reference. It
    // lives until main returns, after the event loop has ended.
    QFile log(requestLog);
    if (!requestLog.isEmpty()) {
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            err << "cannot write " << requestLog << Qt::endl;
            return 1;
        }
        // One line per request: server, method and raw target.
        QObject::connect(&fleet, &fleetsim::Fleet::requestReceived, &app, [&log](const fleetsim::RecordedRequest &r) {
            log.write(r.server.toUtf8() + ' ' + r.method + ' ' + r.target + '\n');
            // Each line is flushed at once, so the file stays current while the fleet runs.
            log.flush();
        });
    }
    // Clamping to 0 avoids casting -1 to quint32. Chaos is only started when a seed was given.
    fleetsim::Chaos chaos(fleet, quint32(qMax<qint64>(0, chaosSeed)));
    if (chaosSeed >= 0) {
        QObject::connect(&chaos, &fleetsim::Chaos::switched, &app, [&out](const QString &name, const QString &failure) {
            out << "chaos " << name << ' ' << failure << Qt::endl;
        });
        chaos.start();
    }

    QObject::connect(&fleet, &fleetsim::Fleet::changed, &app, [&out](const QString &name, const QString &action) {
        out << "change " << name << ' ' << action << Qt::endl;
    });

    // Output order is lookup URL, then servers, then "ready". "ready" is printed only after signal
    // handling is installed.
    out << "lookup " << fleet.lookupUrl() << Qt::endl;
    for (const fleetsim::SimServer *s : fleet.servers()) {
        out << "server " << s->state().name << ' ' << s->address() << ' '
            << fleetsim::failureName(s->state().failure) << Qt::endl;
    }

    if (!serversIni.isEmpty()) {
        // QSaveFile replaces the target only on commit, so a failed write leaves an existing list
        // untouched.
        QSaveFile file(serversIni);
        if (!file.open(QIODevice::WriteOnly)) {
            err << "cannot write " << serversIni << Qt::endl;
            return 1;
        }
        for (const fleetsim::SimServer *s : fleet.servers()) {
            const fleetsim::ServerState &st = s->state();
            const QString address = (s->isHttps() ? QStringLiteral("https://") : QString())
                + (st.account.isEmpty() ? s->address() : domain + u'/' + st.account);
            file.write(codedRecord(address, st.user, st.password) + "\r\n");
        }
        if (!file.commit()) {
            err << "cannot write " << serversIni << Qt::endl;
            return 1;
        }
        // Owner-only permissions, because each record holds a password that is merely written as
        // digits.
        QFile::setPermissions(serversIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0)
        return 1;
    QSocketNotifier notifier(g_signalFd[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte;
        // Reading the byte drains the socket, so the notifier does not fire again for the same
        // signal.
        [[maybe_unused]] const auto n = ::read(g_signalFd[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    out << "ready" << Qt::endl;
    const int rc = app.exec();
    // The servers are stopped only after the event loop returns; "stopped" follows.
    fleet.stop();
    out << "stopped" << Qt::endl;
    return rc;
}
