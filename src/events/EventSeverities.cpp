/*
 * Keeps one severity per event type, starting from each type's default and overlaid with the valid
 * names read from the settings. store() writes only the types that differ from their default and
 * removes the others' settings. It also bumps a program-wide counter so readers holding a copy
 * know to read it again.
 */
#include "events/EventSeverities.h"

#include "support/Settings.h"

#include <atomic>

namespace ksbcc {

namespace {
std::atomic<int> g_generation{0};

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
        // A missing or unrecognised name leaves the type's default.
        if (severityFromName(readSetting(settingKey(EventType(i))).trimmed(), &severity))
            s.set(EventType(i), severity);
    }
    return s;
}

int EventSeverities::generation()
{
    return g_generation.load();
}

bool EventSeverities::store() const
{
    ++g_generation;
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
