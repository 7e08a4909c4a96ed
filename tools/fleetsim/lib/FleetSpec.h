#pragma once

#include "ServerState.h"

#include <QByteArray>
#include <QList>
#include <QMap>

namespace fleetsim {

// A fixed answer of the look-up service for one account. "{port:NAME}" in the reply is
// replaced by the port of the fleet's server NAME.
struct LookupAnswer {
    int status = 200;
    QString reply;
};

struct FleetSpec {
    QList<ServerState> servers;
    QMap<QString, LookupAnswer> lookup; // extra accounts; servers with `account` answer on their own

    // JSON: {"servers":[{...}], "lookup":{"account":{"status":200,"reply":"..."}}}
    static bool fromJson(const QByteArray &json, FleetSpec *description, QString *error);
    // INI: one [section] per server; repeated keys "camera", "alert", "input", "output".
    static bool fromIni(const QByteArray &ini, FleetSpec *description, QString *error);
    // By the file name's ending: ".json" or anything else as INI.
    static bool fromFile(const QString &path, FleetSpec *description, QString *error);
};

} // namespace fleetsim
