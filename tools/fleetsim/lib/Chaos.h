#pragma once

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

namespace fleetsim {

class Fleet;
class SimServer;

// Seeded trouble for long runs. Every period each server whose extra value "chaos" is "1" may
// switch between answering, down (connection refused), answering garbage and hanging. Servers
// without the mark are never touched, so a run can measure what the healthy ones deliver. The
// same seed and fleet give the same sequence of switches.
class Chaos : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultPeriodMs = 5000;

    Chaos(Fleet &fleet, quint32 seed, QObject *parent = nullptr);

    void start(int periodMs = kDefaultPeriodMs);
    // One round of switches (the timer's, or a test's).
    void step();

    static bool marked(const SimServer &server);
    int switches() const { return m_switches; }

signals:
    void switched(const QString &server, const QString &failure);

private:
    Fleet &m_fleet;
    QRandomGenerator m_random;
    QTimer m_timer;
    int m_switches = 0;
};

} // namespace fleetsim
