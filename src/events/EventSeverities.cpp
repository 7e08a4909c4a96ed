#include "events/EventSeverities.h"

#include "support/Settings.h"

namespace ksbcc {

namespace {
QString settingKey(EventType type)
{
    return QStringLiteral("Severity_") + eventTypeName(type);
}
}

EventSeverities::EventSeverities()
{
    for (int i = 0; i < kEventTypeCount; ++i)
        m_severity[size_t(i)] = defaultSeverity(EventType(i));
}

EventSeverities EventSeverities::fromSettings()
{
    EventSeverities s;
    for (int i = 0; i < kEventTypeCount; ++i) {
        Severity severity;
        if (severityFromName(readSetting(settingKey(EventType(i))).trimmed(), &severity))
            s.set(EventType(i), severity);
    }
    return s;
}

bool EventSeverities::store() const
{
    bool ok = true;
    for (int i = 0; i < kEventTypeCount; ++i) {
        const EventType type = EventType(i);
        ok = (of(type) == defaultSeverity(type) ? removeSetting(settingKey(type))
                                                : writeSetting(settingKey(type), severityName(of(type))))
            && ok;
    }
    return ok;
}

} // namespace ksbcc
