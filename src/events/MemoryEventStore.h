#pragma once

#include "events/EventStore.h"

#include <QMutex>

namespace ksbcc {

// Events kept in memory only: the journal's stand-in when its file cannot be used. Several
// threads may share one.
class MemoryEventStore : public EventStore
{
public:
    bool append(QList<Event> &events) override;
    QList<qint64> ids(const EventFilter &filter) override;
    QList<Event> byIds(const QList<qint64> &ids) override;
    QList<Event> find(const EventFilter &filter, int limit = -1) override;
    int count(const EventFilter &filter) override;
    bool acknowledge(const QList<qint64> &ids) override;
    int removeBefore(const QDateTime &time) override;
    QString lastError() const override { return QString(); }

    // Ids from here on go on from `id` (above those of a journal shown with them).
    void setFirstId(qint64 id);

private:
    mutable QMutex m_lock;
    QList<Event> m_events; // oldest first; ids grow with the position
    qint64 m_nextId = 1;
};

// Whether the event passes the filter (the memory store's test; the database asks in SQL).
bool eventMatches(const Event &e, const EventFilter &filter);

} // namespace ksbcc
