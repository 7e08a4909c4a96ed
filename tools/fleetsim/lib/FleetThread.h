#pragma once

#include "FleetSpec.h"

#include <QStringList>

#include <functional>

class QObject;
class QThread;

namespace fleetsim {

class Fleet;

// A fleet on a thread of its own, so that a benchmark's measurements on the calling thread do
// not include the simulator's work. Only the addresses cross the thread boundary.
class FleetThread
{
public:
    FleetThread();
    ~FleetThread();

    bool start(const FleetSpec &description, QString *error = nullptr);
    void stop();

    // Runs `job` on the fleet's thread and returns once it has run (a benchmark changes the
    // servers' state between its rounds).
    void withFleet(const std::function<void(Fleet &)> &job);

    QStringList addresses() const { return m_addresses; } // "127.0.0.1:<port>" in description order
    QString lookupUrl() const { return m_lookupUrl; }

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    Fleet *m_fleet = nullptr;
    QStringList m_addresses;
    QString m_lookupUrl;
};

} // namespace fleetsim
