#pragma once

#include "events/Event.h"

#include <array>

namespace ksbcc {

// The severity the operator gave each type of event (alarm, information or ignore), kept in
// the settings as "Severity_<type>"; a type never set has its default.
class EventSeverities
{
public:
    EventSeverities();
    static EventSeverities fromSettings();
    // False when the settings cannot be written.
    bool store() const;
    // Goes up with every store() in this program: a reader that keeps the severities reads them
    // again when it changed (reading the settings for every event of a burst cost more than the
    // rest of its way to the journal).
    static int generation();

    Severity of(EventType type) const { return m_severity[size_t(type)]; }
    void set(EventType type, Severity severity) { m_severity[size_t(type)] = severity; }
    // Gives the event the severity of its type.
    void stamp(Event &e) const { e.severity = of(eventTypeOf(e)); }

private:
    std::array<Severity, kEventTypeCount> m_severity;
};

} // namespace ksbcc
