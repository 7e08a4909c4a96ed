#pragma once

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace fieldcheck {

// The simulator as a process of its own (its sockets and work stay out of the measured
// process): started with a fleet file and options, ready once it has printed "ready".
class FleetProcess : public QObject
{
    Q_OBJECT
public:
    explicit FleetProcess(QObject *parent = nullptr);
    ~FleetProcess() override;

    // Runs `program` (prefix, e.g. "ip netns exec NAME", then the simulator) and waits for
    // "ready" at most `timeoutMs`; false with the simulator's error text in error().
    bool start(const QStringList &command, int timeoutMs = 30000);
    void stop();
    QString error() const { return m_error; }

    // "host:port" of each server by its name in the fleet file.
    QHash<QString, QString> addresses() const { return m_addresses; }
    int chaosSwitches() const { return m_chaosSwitches; }
    qint64 processId() const { return m_process.processId(); }

    static QString defaultProgram();

private:
    void readLines();

    QProcess m_process;
    QByteArray m_buffer;
    QHash<QString, QString> m_addresses;
    QString m_error;
    bool m_ready = false;
    int m_chaosSwitches = 0;
};

} // namespace fieldcheck
