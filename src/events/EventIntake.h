#pragma once

#include "events/Event.h"
#include "events/EventSeverities.h"

#include <QObject>

namespace ksbcc {

class EventJournal;

// Where events enter: each takes the severity the operator gave its type, those ignored go
// nowhere, the rest go to the journal, and the alarms among them are handed on for notice.
class EventIntake : public QObject
{
    Q_OBJECT
public:
    explicit EventIntake(EventJournal &journal, QObject *parent = nullptr);

    void take(const QList<Event> &events);

signals:
    void alarmsRaised(const QList<ksbcc::Event> &alarms);

private:
    EventJournal &m_journal;
    EventSeverities m_severities;
    int m_generation = -1; // of the severities read; -1: none yet
};

} // namespace ksbcc
