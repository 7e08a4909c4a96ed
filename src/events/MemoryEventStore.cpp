/*
 * Keeps events in a list under one mutex, oldest first, giving each the next id as it is appended;
 * reads walk the list newest first. eventMatches is the filter test: every part of the filter that
 * is set must hold, with server and text matched as case-insensitive substrings.
 */
#include "events/MemoryEventStore.h"

#include <QSet>

#include <algorithm>

namespace ksbcc {

bool eventMatches(const Event &e, const EventFilter &f)
{
    // An invalid since, empty kinds, empty server or empty text each leave that part of the filter
    // out.
    if (f.since.isValid() && e.time < f.since)
        return false;
    if (!f.kinds.isEmpty() && !f.kinds.contains(e.kind))
        return false;
    if (f.alarmsOnly && !e.isAlarm())
        return false;
    if (f.unacknowledgedOnly && e.acknowledged)
        return false;
    // The server filter passes when it is found in either the name or the address.
    if (!f.server.isEmpty() && !e.server.contains(f.server, Qt::CaseInsensitive)
        && !e.address.contains(f.server, Qt::CaseInsensitive))
        return false;
    if (!f.text.isEmpty()) {
        const QString *fields[] = {&e.server, &e.address, &e.subject, &e.from, &e.to, &e.detail};
        if (std::none_of(std::begin(fields), std::end(fields),
                         [&f](const QString *s) { return s->contains(f.text, Qt::CaseInsensitive); }))
            return false;
    }
    return true;
}

bool MemoryEventStore::append(QList<Event> &events)
{
    QMutexLocker locker(&m_lock);
    for (Event &e : events) {
        // The ids are written back into the caller's events, so the caller learns them.
        e.id = m_nextId++;
        m_events.append(e);
    }
    return true;
}

void MemoryEventStore::setFirstId(qint64 id)
{
    QMutexLocker locker(&m_lock);
    // qMax keeps ids from going back: a first id below one already given is ignored.
    m_nextId = qMax(m_nextId, id);
}

QList<qint64> MemoryEventStore::ids(const EventFilter &filter)
{
    QMutexLocker locker(&m_lock);
    QList<qint64> out;
    for (auto it = m_events.crbegin(); it != m_events.crend(); ++it) {
        if (eventMatches(*it, filter))
            out.append(it->id);
    }
    return out;
}

QList<Event> MemoryEventStore::byIds(const QList<qint64> &ids)
{
    QMutexLocker locker(&m_lock);
    QList<Event> out;
    for (const qint64 id : ids) {
        // The binary search needs the list sorted by id, which holds because ids only grow on
        // append and removal keeps the rest in order.
        const auto it = std::lower_bound(m_events.cbegin(), m_events.cend(), id,
                                         [](const Event &e, qint64 wanted) { return e.id < wanted; });
        if (it != m_events.cend() && it->id == id)
            out.append(*it);
    }
    return out;
}

QList<Event> MemoryEventStore::find(const EventFilter &filter, int limit)
{
    QMutexLocker locker(&m_lock);
    QList<Event> out;
    for (auto it = m_events.crbegin(); it != m_events.crend() && (limit < 0 || out.size() < limit); ++it) {
        if (eventMatches(*it, filter))
            out.append(*it);
    }
    return out;
}

int MemoryEventStore::count(const EventFilter &filter)
{
    QMutexLocker locker(&m_lock);
    return int(std::count_if(m_events.cbegin(), m_events.cend(),
                             [&filter](const Event &e) { return eventMatches(e, filter); }));
}

bool MemoryEventStore::acknowledge(const QList<qint64> &ids)
{
    // An empty list acknowledges every event.
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    QMutexLocker locker(&m_lock);
    for (Event &e : m_events) {
        if (wanted.isEmpty() || wanted.contains(e.id))
            e.acknowledged = true;
    }
    return true;
}

int MemoryEventStore::removeBefore(const QDateTime &time)
{
    QMutexLocker locker(&m_lock);
    return int(m_events.removeIf([&time](const Event &e) { return e.time < time; }));
}

} // namespace ksbcc
