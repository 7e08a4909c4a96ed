/*
 * Holds a table of stable names, English titles and default severities per event type, and maps an
 * event's kind with its from and to values onto one of those types. Lookups by type index into the
 * table. Other helpers give the translated value words, the local operator as user@host, a new
 * uid, the time text with its local offset, and an event's JSON object, whose optional fields
 * appear only when set.
 */
#include "events/Event.h"

#include "support/Translate.h"

#include <QSysInfo>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace ksbcc {

namespace {
// One row of kTypes: the stable name, the untranslated title and the default severity.
struct TypeInfo {
    const char *name;
    const char *title;
    Severity severity;
};
// Indexed by int(EventType), so the row order must follow the enum's order. Every lookup here
// assumes a type below kEventTypeCount.
const TypeInfo kTypes[kEventTypeCount] = {
    {"server-offline", "Server stopped answering", Severity::Alarm},
    {"server-online", "Server answered again", Severity::Information},
    {"input-on", "Input switched on", Severity::Alarm},
    {"input-off", "Input switched off", Severity::Information},
    {"input-added", "Input added", Severity::Information},
    {"input-removed", "Input removed", Severity::Information},
    {"output-on", "Output switched on", Severity::Information},
    {"output-off", "Output switched off", Severity::Information},
    {"output-added", "Output added", Severity::Information},
    {"output-removed", "Output removed", Severity::Information},
    {"engine-armed", "Alert engine armed", Severity::Information},
    {"engine-disarmed", "Alert engine disarmed", Severity::Information},
    {"power-battery", "Power on battery", Severity::Alarm},
    {"power-mains", "Power back on mains", Severity::Information},
    {"camera-added", "Camera added", Severity::Information},
    {"camera-removed", "Camera removed", Severity::Information},
    {"alert-added", "Alert added", Severity::Information},
    {"alert-removed", "Alert removed", Severity::Information},
    {"name", "Server name changed", Severity::Information},
    {"version", "Version changed", Severity::Information},
    {"admin", "Administrator permission changed", Severity::Information},
    {"picture-lost", "Camera lost its picture", Severity::Alarm},
    {"picture-back", "Camera picture back", Severity::Information},
    {"command", "Remote command sent", Severity::Information},
};
}

EventType eventTypeOf(EventKind kind, const QString &from, const QString &to)
{
    // absent on the from side means the item appeared; on the to side it means the item went away.
    const bool added = from == value::absent();
    const bool removed = to == value::absent();
    switch (kind) {
    case EventKind::Server:
        // Any value other than offline counts as back online.
        return to == value::offline() ? EventType::ServerOffline : EventType::ServerOnline;
    case EventKind::Input:
        // Added and removed are tested before on and off, so an input that appears in the on state
        // is still InputAdded.
        return added ? EventType::InputAdded : removed ? EventType::InputRemoved
             : to == value::on() ? EventType::InputOn : EventType::InputOff;
    case EventKind::Output:
        return added ? EventType::OutputAdded : removed ? EventType::OutputRemoved
             : to == value::on() ? EventType::OutputOn : EventType::OutputOff;
    case EventKind::Engine:
        return to == value::armed() ? EventType::EngineArmed : EventType::EngineDisarmed;
    case EventKind::Power:
        return to == value::battery() ? EventType::PowerBattery : EventType::PowerMains;
    case EventKind::Camera:
        // Cameras and alerts have no state of their own: anything not removed counts as added.
        return removed ? EventType::CameraRemoved : EventType::CameraAdded;
    case EventKind::Alert:
        return removed ? EventType::AlertRemoved : EventType::AlertAdded;
    case EventKind::Name:
        return EventType::NameChanged;
    case EventKind::Version:
        return EventType::VersionChanged;
    case EventKind::Admin:
        return EventType::AdminChanged;
    case EventKind::Picture:
        return to == value::noSignal() ? EventType::PictureLost : EventType::PictureBack;
    case EventKind::Command:
        return EventType::Command;
    }
    // Reached only for a value outside the listed kinds, which maps to Command.
    return EventType::Command;
}

QString eventTypeName(EventType type)
{
    return QString::fromLatin1(kTypes[int(type)].name);
}

QString eventValueText(const Event &e, const QString &value)
{
    // Names and versions are free text and pass through untranslated.
    if (e.kind == EventKind::Name || e.kind == EventKind::Version)
        return value;
    // Built once, on the first call. Only these state words are translated; any other value comes
    // back unchanged.
    static const QStringList words{value::on(),      value::off(),    value::armed(),     value::disarmed(),
                                   value::mains(),   value::battery(), value::online(),   value::offline(),
                                   value::yes(),     value::no(),      value::absent(),   value::present(),
                                   value::picture(), value::noSignal(), value::delivered(), value::notDelivered()};
    return words.contains(value) ? Translate(value) : value;
}

QString eventTypeTitle(EventType type)
{
    return Translate(QString::fromLatin1(kTypes[int(type)].title));
}

Severity defaultSeverity(EventType type)
{
    return kTypes[int(type)].severity;
}

QString localOperator()
{
    QString user;
    // The effective user's account name. The USER variable is used when the lookup fails or gives
    // an empty name.
    if (const passwd *entry = getpwuid(geteuid()))
        user = QString::fromLocal8Bit(entry->pw_name);
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    // User "op" on host "desk1" gives "op@desk1"; if both user lookups fail, the result is
    // "@desk1".
    return user + u'@' + QSysInfo::machineHostName();
}

QString newEventUid()
{
    // A random UUID in text form, without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString eventTimeText(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    // The local offset is fixed into the value, so the ISO text carries the numeric offset.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject eventToJson(const Event &e)
{
    QJsonObject o{{QStringLiteral("time"), eventTimeText(e.time)},
                  {QStringLiteral("address"), e.address},
                  {QStringLiteral("server"), e.server},
                  {QStringLiteral("kind"), kindName(e.kind)},
                  {QStringLiteral("subject"), e.subject},
                  {QStringLiteral("from"), e.from},
                  {QStringLiteral("to"), e.to}};
    // Server events also carry their new value under "state".
    if (e.kind == EventKind::Server)
        o.insert(QStringLiteral("state"), e.to);
    // Empty optional fields are left out of the object rather than written as empty strings.
    if (!e.user.isEmpty())
        o.insert(QStringLiteral("user"), e.user);
    if (!e.detail.isEmpty())
        o.insert(QStringLiteral("detail"), e.detail);
    if (!e.operatorName.isEmpty())
        o.insert(QStringLiteral("operator"), e.operatorName);
    return o;
}

} // namespace ksbcc
