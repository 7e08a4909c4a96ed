#pragma once

#include <QObject>
#include <QString>

namespace fleetsim {

class SimServer;

// Whether `action` is a change a schedule can make (ServerState.h), with why not.
bool validChange(const QString &action, QString *error);
// Makes the change now; false when it names nothing the server has.
bool applyChange(SimServer &server, const QString &action);

// Runs one server's schedule from the moment it is made; stops with the server.
class ServerSchedule : public QObject
{
    Q_OBJECT
public:
    explicit ServerSchedule(SimServer &server);

signals:
    void changed(const QString &server, const QString &action);
};

} // namespace fleetsim
