#include "events/EventIntake.h"

#include "events/EventJournal.h"
#include "events/EventSeverities.h"

namespace ksbcc {

EventIntake::EventIntake(EventJournal &journal, QObject *parent)
    : QObject(parent), m_journal(journal)
{
}

void EventIntake::take(const QList<Event> &events)
{
    // Read each time: a change in the severities dialog counts from the next event on.
    const EventSeverities severities = EventSeverities::fromSettings();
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
