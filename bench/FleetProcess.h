#pragma once

// The simulated fleet in a child process, spread over several threads each with its own event
// loop: real servers are other machines, so neither their memory nor one loop polling thousands
// of sockets belongs in the program's figures. The child still shares the machine's cores.
//   parent: FleetProcess::start(program, args); child: FleetProcess::serve(description, threads)
// Between measurements the parent changes servers' state with change(): a line on the child's
// standard input ("FIRST COUNT ACTION", the action as a fleet file's schedule writes it, or
// "hang" / "answer"), answered "done" once applied.
#include "Fleet.h"
#include "FleetThread.h"
#include "SimServer.h"
#include "StateChanges.h"

#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

class FleetProcess
{
public:
    // The child's side: serves until its standard input closes, then prints its peak memory.
    static int serve(const fleetsim::FleetSpec &description, int threads)
    {
        std::vector<std::unique_ptr<fleetsim::FleetThread>> fleets;
        QStringList addresses;
        const qsizetype per = (description.servers.size() + threads - 1) / threads;
        for (qsizetype from = 0; from < description.servers.size(); from += per) {
            fleetsim::FleetSpec part;
            part.servers = description.servers.mid(from, per);
            auto fleet = std::make_unique<fleetsim::FleetThread>();
            QString error;
            if (!fleet->start(part, &error)) {
                std::fprintf(stderr, "fleet: %s\n", qPrintable(error));
                return 1;
            }
            addresses << fleet->addresses();
            fleets.push_back(std::move(fleet));
        }
        for (const QString &address : std::as_const(addresses))
            std::printf("%s\n", qPrintable(address));
        std::printf("ready\n");
        std::fflush(stdout);
        char line[256];
        while (std::fgets(line, sizeof line, stdin)) {
            const QStringList words = QString::fromUtf8(line).trimmed().split(u' ');
            const qsizetype first = words.value(0).toLongLong();
            const qsizetype count = words.value(1).toLongLong();
            const QString action = words.mid(2).join(u' ');
            for (qsizetype part = 0; part < qsizetype(fleets.size()); ++part) {
                const qsizetype from = qMax(first, part * per);
                const qsizetype to = qMin(first + count, (part + 1) * per);
                if (from >= to)
                    continue;
                fleets[size_t(part)]->withFleet([&](fleetsim::Fleet &fleet) {
                    for (qsizetype i = from; i < to; ++i) {
                        fleetsim::SimServer &server = *fleet.servers().at(i - part * per);
                        if (action == QLatin1String("hang"))
                            server.setFailure(fleetsim::Failure::Hang);
                        else if (action == QLatin1String("answer"))
                            server.setFailure(fleetsim::Failure::None);
                        else
                            fleetsim::applyChange(server, action);
                    }
                });
            }
            std::printf("done\n");
            std::fflush(stdout);
        }
        fleets.clear();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak %ld\n", usage.ru_maxrss / 1024);
        std::fflush(stdout);
        return 0;
    }

    // The parent's side: the addresses in description order, or empty with `error` set.
    bool start(const QString &program, const QStringList &arguments, int servers, QString *error)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(30000)) {
            *error = m_process.errorString();
            return false;
        }
        // Bounded: a fleet of 100,000 servers starts in well under this many reads.
        for (int reads = 0; reads < 100000; ++reads) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line == QLatin1String("ready")) {
                    if (m_addresses.size() == servers)
                        return true;
                    *error = QStringLiteral("the fleet process named %1 of %2 servers").arg(m_addresses.size()).arg(servers);
                    return false;
                }
                m_addresses << line;
            }
            if (!m_process.waitForReadyRead(60000))
                break;
        }
        *error = QStringLiteral("the fleet process did not start its servers");
        return false;
    }

    QStringList addresses() const { return m_addresses; }

    // Applies `action` to servers first .. first + count - 1 (description order) and waits
    // until the child has; false when it did not answer.
    bool change(int first, int count, const QString &action)
    {
        m_process.write(QStringLiteral("%1 %2 %3\n").arg(first).arg(count).arg(action).toUtf8());
        for (int reads = 0; reads < 1000; ++reads) {
            while (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == "done")
                    return true;
            }
            if (!m_process.waitForReadyRead(60000))
                return false;
        }
        return false;
    }

    // Stops the fleet; its peak memory in MiB, or -1.
    long stop()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
            return -1;
        }
        const QList<QByteArray> lines = m_process.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("peak "))
                return line.mid(5).toLong();
        }
        return -1;
    }

private:
    QProcess m_process;
    QStringList m_addresses;
};

} // namespace bench
