/*
 * Runs the fleet simulator as a child process and reads its standard output as text lines. start()
 * turns a local event loop until readLines() has seen "ready", the deadline passes or the process
 * exits. The same parsing fills the address table and the chaos count. stop() sends SIGTERM and
 * falls back to kill, and the destructor calls it so the child is ended with this object.
 */
#include "FleetProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <csignal>

namespace fieldcheck {

FleetProcess::FleetProcess(QObject *parent) : QObject(parent)
{
    // The simulator's error output passes straight through to this process, and standard output
    // stays free for the line protocol.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FleetProcess::readLines);
}

FleetProcess::~FleetProcess()
{
    stop();
}

QString FleetProcess::defaultProgram()
{
    // Beside this program in an installed or copied tree, otherwise the build's own.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ksbcc-fleetsim");
    // KSBCC_FLEETSIM_BIN is a build-time macro, used when no copy sits beside this program.
    return QFileInfo::exists(beside) ? beside : QStringLiteral(KSBCC_FLEETSIM_BIN);
}

bool FleetProcess::start(const QStringList &command, int timeoutMs)
{
    m_process.start(command.value(0), command.mid(1));
    QEventLoop loop;
    // The 50 ms tick returns from exec() regularly, so the loop condition re-checks the deadline
    // and process state even when no output arrives.
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(50);
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_ready && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning)
        loop.exec();
    if (!m_ready) {
        // stop() ends a simulator that is still running but never said "ready".
        m_error = QStringLiteral("the simulator did not start: ") + command.join(u' ');
        stop();
    }
    return m_ready;
}

void FleetProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FleetProcess::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QList<QByteArray> fields = m_buffer.left(end).trimmed().split(' ');
        m_buffer.remove(0, end + 1);
        const QByteArray what = fields.value(0);
        if (what == "server" && fields.size() >= 3)
            m_addresses.insert(QString::fromUtf8(fields.at(1)), QString::fromLatin1(fields.at(2)));
        else if (what == "chaos")
            ++m_chaosSwitches;
        else if (what == "ready")
            m_ready = true;
    }
}

} // namespace fieldcheck
