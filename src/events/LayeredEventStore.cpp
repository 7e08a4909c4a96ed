/*
 * Joins a read-only earlier store and the in-memory later one as one store, split by id: ids at or
 * above the first later id belong to memory, all others to the earlier store. Listings give the
 * later events first, then the earlier ones. Acknowledgements of earlier events live only in this
 * object's id set or its all-acknowledged flag, so every read of earlier events applies them on
 * top of what the earlier store says.
 */
#include "events/LayeredEventStore.h"

#include "events/MemoryEventStore.h"

namespace ksbcc {

LayeredEventStore::LayeredEventStore(std::unique_ptr<EventStore> earlier, MemoryEventStore &later, qint64 firstLaterId)
    : m_earlier(std::move(earlier)), m_later(later), m_firstLater(firstLaterId)
{
}

LayeredEventStore::~LayeredEventStore() = default;

bool LayeredEventStore::append(QList<Event> &events)
{
    return m_later.append(events);
}

QList<qint64> LayeredEventStore::ids(const EventFilter &filter)
{
    QList<qint64> out = m_later.ids(filter);
    if (!filter.unacknowledgedOnly) {
        out += m_earlier->ids(filter);
        return out;
    }
    // With unacknowledged-only, the earlier store cannot know of acknowledgements kept here, so
    // its ids are filtered through them.
    const QList<qint64> earlier = m_earlier->ids(filter);
    for (const qint64 id : earlier) {
        if (!acknowledgedHere(id))
            out.append(id);
    }
    return out;
}

QList<Event> LayeredEventStore::byIds(const QList<qint64> &ids)
{
    // Ids are split by side so each store is asked once; the events found are then put back in the
    // order asked, and ids that neither store has are skipped.
    QList<qint64> later;
    QList<qint64> earlier;
    for (const qint64 id : ids)
        (isLater(id) ? later : earlier).append(id);
    QHash<qint64, Event> found;
    for (const QList<Event> &part : {m_later.byIds(later), m_earlier->byIds(earlier)}) {
        for (const Event &e : part)
            found.insert(e.id, e);
    }
    QList<Event> out;
    for (const qint64 id : ids) {
        const auto it = found.constFind(id);
        if (it == found.cend())
            continue;
        out.append(*it);
        if (!isLater(id) && acknowledgedHere(id))
            out.last().acknowledged = true;
    }
    return out;
}

QList<Event> LayeredEventStore::earlierMatching(const EventFilter &filter, int limit)
{
    if (!filter.unacknowledgedOnly)
        return m_earlier->find(filter, limit);
    QList<Event> out;
    // No limit is passed down here: events acknowledged only here still count as open in the
    // earlier store and could fill the limit, so the limit is applied after filtering.
    const QList<Event> all = m_earlier->find(filter);
    for (const Event &e : all) {
        if (limit >= 0 && out.size() >= limit)
            break;
        if (!acknowledgedHere(e.id))
            out.append(e);
    }
    return out;
}

QList<Event> LayeredEventStore::find(const EventFilter &filter, int limit)
{
    QList<Event> out = m_later.find(filter, limit);
    if (limit >= 0 && out.size() >= limit)
        return out;
    // Example: with limit 50 and 20 later matches, 30 are left to take from the earlier store; -1
    // stays unlimited.
    QList<Event> earlier = earlierMatching(filter, limit < 0 ? -1 : limit - int(out.size()));
    for (Event &e : earlier)
        e.acknowledged = e.acknowledged || acknowledgedHere(e.id);
    return out + earlier;
}

int LayeredEventStore::count(const EventFilter &filter)
{
    const int later = m_later.count(filter);
    return later + (filter.unacknowledgedOnly ? int(earlierMatching(filter, -1).size()) : m_earlier->count(filter));
}

bool LayeredEventStore::acknowledge(const QList<qint64> &ids)
{
    if (ids.isEmpty()) {
        m_allAcknowledged = true;
        return m_later.acknowledge({});
    }
    QList<qint64> later;
    for (const qint64 id : ids) {
        if (isLater(id))
            later.append(id);
        else
            m_acknowledged.insert(id);
    }
    // An empty list would acknowledge every one of them.
    return later.isEmpty() || m_later.acknowledge(later);
}

int LayeredEventStore::removeBefore(const QDateTime &time)
{
    return m_later.removeBefore(time);
}

} // namespace ksbcc
