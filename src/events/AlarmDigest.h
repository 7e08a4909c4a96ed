#pragma once

#include "events/Event.h"

#include <QList>
#include <QString>

namespace ksbcc {

// What the operator is told of alarms that came together: one notification, whatever their
// number, so that a cut link to 400 servers gives "400 servers stopped answering" and not 400
// pop-ups.
struct AlarmNotice {
    QString summary;
    QString body;
};

// `alarms` in the order they came; at most a few are named in the body.
AlarmNotice digestAlarms(const QList<Event> &alarms);

// "400 servers stopped answering", "12 events: Output switched on": a burst of one type, counted.
QString burstTitle(EventType type, qsizetype count);

// When a burst is over: after this much quiet, or this long after its first alarm.
constexpr int kBurstQuietMs = 3000;
constexpr int kBurstLongestMs = 60000;

} // namespace ksbcc
