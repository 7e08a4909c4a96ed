#pragma once

#include "events/EventKind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace ksbcc {

// One thing that happened on a server, or that this operator did. It names the server by its
// node text and address only: never by its key, which holds the credentials.
struct Event {
    qint64 id = 0;           // the journal's number, 0 until stored
    QDateTime time;          // UTC
    QString server;          // the server node's text when it happened
    QString address;
    QString user;            // the user name the server is asked with: shown by watch, never stored
    EventKind kind = EventKind::Server;
    QString subject;         // the input, output, camera or alert name; "" for the server itself
    QString from;
    QString to;
    QString detail;          // why a server stopped answering, what a command answered
    Severity severity = Severity::Information;
    bool acknowledged = false;
    QString uid;             // made where the event was detected: a shared journal stores it once
    QString operatorName;    // "user@host": the operator who sent a command
    QString acknowledgedBy;  // "user@host": who acknowledged the alarm
    QDateTime acknowledgedAt;

    bool isAlarm() const { return severity == Severity::Alarm; }
    bool operator==(const Event &other) const = default;
};

// The finer types the operator gives a severity to: a kind and the way it went.
enum class EventType {
    ServerOffline, ServerOnline,
    InputOn, InputOff, InputAdded, InputRemoved,
    OutputOn, OutputOff, OutputAdded, OutputRemoved,
    EngineArmed, EngineDisarmed,
    PowerBattery, PowerMains,
    CameraAdded, CameraRemoved,
    AlertAdded, AlertRemoved,
    NameChanged, VersionChanged, AdminChanged,
    PictureLost, PictureBack,
    Command,
};
constexpr int kEventTypeCount = int(EventType::Command) + 1;

EventType eventTypeOf(EventKind kind, const QString &from, const QString &to);
inline EventType eventTypeOf(const Event &e) { return eventTypeOf(e.kind, e.from, e.to); }
// "server-offline", "input-on", ...: the settings key of the type.
QString eventTypeName(EventType type);
// "Server stopped answering", "Input switched on", ... (translated).
QString eventTypeTitle(EventType type);
// One of the event's values (its `from` or `to`) as the operator reads it: the words for states
// ("on", "offline", "battery", ...) translated, names and versions as the server gave them.
QString eventValueText(const Event &e, const QString &value);
Severity defaultSeverity(EventType type);

// The event as one JSON object: time, address, server, kind, subject, from, to (and state for
// a server's, user, detail and operator when known).
QJsonObject eventToJson(const Event &e);
// "user@host" of whoever runs this program: the operator on commands and acknowledgements.
QString localOperator();
// A new unique id for an event.
QString newEventUid();

// Local time with its offset, to the second: "2026-12-13T22:41:07+01:00".
QString eventTimeText(const QDateTime &time);

} // namespace ksbcc

Q_DECLARE_METATYPE(ksbcc::Event)
