#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace fleetsim {

// How a server misbehaves. Anything but None overrides every endpoint of that server.
enum class Failure {
    None,
    Refuse,        // nothing listens on the port
    Hang,          // accepts, reads the request, never answers
    Unauthorized,  // answers 401 whatever the credentials
    Garbage,       // answers bytes that are not HTTP, then closes
    Cut,           // announces a body, sends half of the reply, closes
    Drip,          // sends the reply one byte at a time (dripIntervalMs apart)
    DripBody,      // sends the head at once and the body one byte at a time
    HugeBody,      // 200 with a body of hugeBytes, streamed
    HugeHeaders,   // 200 with a header block of about hugeBytes
    RedirectLoop,  // 302 to the same target, forever
};

QString failureName(Failure failure);
bool failureFromName(const QString &name, Failure *failure);

struct Camera {
    int device = 0;
    QString name;
    QString streamBase; // empty: points back at this server ("http[s]://127.0.0.1:<port>/live/<device>")
};

// One alert, input or output line: identifier, name and (inputs/outputs) state "1" or "0".
struct Point {
    QString id;
    QString name;
    QString state;
};

// Everything a simulated server reports and how it behaves. Handlers may change it at run time.
// A change the server makes to itself `atSeconds` after it starts (and every `everySeconds` of
// its schedule after that): "input ID on|off", "output ID on|off", "engine armed|disarmed",
// "power mains|battery", "camera DEVICE removed|back", "server down|up".
struct ScheduledChange {
    double atSeconds = 0;
    QString action;
};

struct ServerState {
    QString name;        // the server's name inside the fleet (not shown to the client)
    QString user;        // credentials the server accepts; both empty: no check
    QString password;
    QString account;     // dynamic-address account answered by the look-up service for this server

    QString systemName;  // SYN:
    QString model;       // SNM:
    QString version;     // SVR:
    QString cpu;         // CPU:
    QString ram;         // RAM:
    QString availableMemory; // AME:
    QString processor;   // CPN:
    QString processorSpeed;  // CPS:
    QString ups = QStringLiteral("1"); // UPS:
    bool armed = false;       // AES:1
    bool exitAllowed = false; // CST:1
    bool admin = false;       // ADM:1

    QList<Camera> cameras;
    QList<Point> alerts;
    QList<Point> inputs;
    QList<Point> outputs;
    QStringList extraLines;   // appended to the report as they stand (for odd or broken lines)

    bool hasGps = false;
    QString gpsLat, gpsLon, gpsAlt;
    QString rcQuery;          // RC_QUERY header; empty: not sent
    QString date;             // Date header; empty: the current time
    QString serverHeader = QStringLiteral("KSB-Sim/1.0");

    // HTTPS: PEM files of the server's certificate and its key; both empty: plain HTTP.
    QString tlsCertificateFile;
    QString tlsKeyFile;

    int latencyMs = 0;        // delay before every reply
    Failure failure = Failure::None;
    int dripIntervalMs = 50;
    qint64 hugeBytes = 4 * 1024 * 1024;

    QMap<QString, QString> extra; // free-form values other endpoints keep (map version, texts, ...)

    QList<ScheduledChange> schedule;
    double scheduleEverySeconds = 0; // 0: the schedule runs once
    QList<QPair<int, Camera>> setAside; // cameras the schedule took out, with their place
};

// A server that answers "admin" / "pw" with these cameras, numbered from 1 in this order.
inline ServerState answeringServer(const QString &name, const QString &systemName, const QStringList &cameras)
{
    ServerState s;
    s.name = name;
    s.user = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.systemName = systemName;
    s.version = QStringLiteral("5.3.0.1000");
    for (int i = 0; i < cameras.size(); ++i)
        s.cameras.append({i + 1, cameras.at(i), QString()});
    return s;
}

} // namespace fleetsim
