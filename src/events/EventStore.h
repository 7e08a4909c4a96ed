#pragma once

#include "events/Event.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ksbcc {

// Which events a reader wants.
struct EventFilter {
    QDateTime since;          // invalid: from the first
    QString server;           // a part of the server's text or address, any case
    QString text;             // a part of the server, subject, values or detail, any case
    QList<EventKind> kinds;   // empty: every kind
    bool alarmsOnly = false;
    bool unacknowledgedOnly = false;
};

// Where events are kept. One object serves one thread; each call is complete when it returns.
// A call that fails changes nothing and says why in lastError().
class EventStore
{
public:
    virtual ~EventStore() = default;

    // Stores the events in one transaction and gives each its id.
    virtual bool append(QList<Event> &events) = 0;
    // The ids of the matching events, newest first.
    virtual QList<qint64> ids(const EventFilter &filter) = 0;
    // These events, in the order of `ids` (those not found are left out).
    virtual QList<Event> byIds(const QList<qint64> &ids) = 0;
    // The matching events, newest first, at most `limit` of them (-1: all).
    virtual QList<Event> find(const EventFilter &filter, int limit = -1) = 0;
    virtual int count(const EventFilter &filter) = 0;
    // Marks alarms acknowledged; an empty list marks every one.
    virtual bool acknowledge(const QList<qint64> &ids) = 0;
    // The same, noting who ("user@host") and when; a store that keeps no names marks them only.
    virtual bool acknowledgeAs(const QList<qint64> &ids, const QString &by, const QDateTime &at)
    {
        Q_UNUSED(by);
        Q_UNUSED(at);
        return acknowledge(ids);
    }
    // Removes events older than `time`; how many went.
    virtual int removeBefore(const QDateTime &time) = 0;
    virtual QString lastError() const = 0;
};

} // namespace ksbcc
