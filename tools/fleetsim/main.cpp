// ksbcc-fleetsim <fleet-file> [--servers-ini PATH]
// Starts the simulated fleet, prints the ports and the look-up URL, runs until SIGINT/SIGTERM.
#include "Fleet.h"
#include "FleetSpec.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFd[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &byte, 1);
}

// The client's list line: every byte as three decimal digits (address TAB user TAB password).
QByteArray codedRecord(const QString &address, const QString &user, const QString &password)
{
    const QByteArray text = (address + u'\t' + user + u'\t' + password).toLatin1();
    QByteArray out;
    for (const char c : text)
        out += QByteArray::number(static_cast<unsigned char>(c)).rightJustified(3, '0');
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    QString fleetFile, serversIni, domain = QStringLiteral("kelvarok-ip.net");
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--servers-ini") && i + 1 < args.size())
            serversIni = args.at(++i);
        else if (args.at(i) == QLatin1String("--domain") && i + 1 < args.size())
            domain = args.at(++i);
        else if (fleetFile.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            fleetFile = args.at(i);
        else {
            err << "unknown argument: " << args.at(i) << Qt::endl;
            return 2;
        }
    }
    if (fleetFile.isEmpty()) {
        err << "usage: ksbcc-fleetsim <fleet-file.json|.ini> [--servers-ini PATH] [--domain NAME]" << Qt::endl;
        return 2;
    }

    fleetsim::FleetSpec description;
    QString error;
    if (!fleetsim::FleetSpec::fromFile(fleetFile, &description, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    fleetsim::Fleet fleet;
    if (!fleet.start(description, &error)) {
        err << error << Qt::endl;
        return 1;
    }

    out << "lookup " << fleet.lookupUrl() << Qt::endl;
    for (const fleetsim::SimServer *s : fleet.servers()) {
        out << "server " << s->state().name << ' ' << s->address() << ' '
            << fleetsim::failureName(s->state().failure) << Qt::endl;
    }

    if (!serversIni.isEmpty()) {
        QSaveFile file(serversIni);
        if (!file.open(QIODevice::WriteOnly)) {
            err << "cannot write " << serversIni << Qt::endl;
            return 1;
        }
        for (const fleetsim::SimServer *s : fleet.servers()) {
            const fleetsim::ServerState &st = s->state();
            const QString address = st.account.isEmpty() ? s->address() : domain + u'/' + st.account;
            file.write(codedRecord(address, st.user, st.password) + "\r\n");
        }
        if (!file.commit()) {
            err << "cannot write " << serversIni << Qt::endl;
            return 1;
        }
        QFile::setPermissions(serversIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0)
        return 1;
    QSocketNotifier notifier(g_signalFd[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signalFd[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    out << "ready" << Qt::endl;
    const int rc = app.exec();
    fleet.stop();
    out << "stopped" << Qt::endl;
    return rc;
}
