#pragma once

#include <QString>

namespace ksbcc {

// What an event is about; its name is the "kind" of the JSON output and of the journal.
enum class EventKind {
    Server,  // stopped answering / answered again
    Input,
    Output,
    Engine,  // the alert engine
    Power,
    Camera,
    Alert,
    Name,
    Version,
    Admin,   // administrator permission
    Picture, // a camera in an open window lost its picture or got it back
    Command, // a remote command this operator sent
};
constexpr int kEventKindCount = int(EventKind::Command) + 1;

QString kindName(EventKind kind);
bool kindFromName(const QString &name, EventKind *kind);

enum class Severity { Alarm = 0, Information = 1, Ignore = 2 };

QString severityName(Severity severity);
bool severityFromName(const QString &name, Severity *severity);

// The values events carry, as scripts read them.
namespace value {
inline QString on() { return QStringLiteral("on"); }
inline QString off() { return QStringLiteral("off"); }
inline QString armed() { return QStringLiteral("armed"); }
inline QString disarmed() { return QStringLiteral("disarmed"); }
inline QString mains() { return QStringLiteral("mains"); }
inline QString battery() { return QStringLiteral("battery"); }
inline QString online() { return QStringLiteral("online"); }
inline QString offline() { return QStringLiteral("offline"); }
inline QString yes() { return QStringLiteral("yes"); }
inline QString no() { return QStringLiteral("no"); }
inline QString absent() { return QStringLiteral("absent"); }
inline QString present() { return QStringLiteral("present"); }
inline QString picture() { return QStringLiteral("picture"); }
inline QString noSignal() { return QStringLiteral("no signal"); }
inline QString delivered() { return QStringLiteral("delivered"); }
inline QString notDelivered() { return QStringLiteral("not delivered"); }
} // namespace value

} // namespace ksbcc
