#include "events/EventIntake.h"

#include "events/EventJournal.h"

namespace ksbcc {

EventIntake::EventIntake(EventJournal &journal, QObject *parent)
    : QObject(parent), m_journal(journal)
{
}

void EventIntake::take(const QList<Event> &events)
{
    // Read again after the severities dialog stored them: its change counts from the next event on.
    if (m_generation != EventSeverities::generation()) {
        m_generation = EventSeverities::generation();
        m_severities = EventSeverities::fromSettings();
    }
    const EventSeverities &severities = m_severities;
    QList<Event> kept;
    QList<Event> raised;
    for (Event e : events) {
        severities.stamp(e);
        if (e.severity == Severity::Ignore)
            continue;
        kept << e;
        if (e.isAlarm())
            raised << e;
    }
    m_journal.record(kept);
    if (!raised.isEmpty())
        emit alarmsRaised(raised);
}

} // namespace ksbcc
