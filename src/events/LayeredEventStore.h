#pragma once

#include "events/EventStore.h"

#include <QSet>

#include <memory>

namespace ksbcc {

class MemoryEventStore;

// What a journal that failed while the program ran still offers: the events it had (read only)
// under those kept in memory since, as one store. The memory's ids start above the journal's, so
// an id tells where its event is. Alarms of the journal acknowledged since are remembered here,
// since the journal can no longer be written.
class LayeredEventStore : public EventStore
{
public:
    LayeredEventStore(std::unique_ptr<EventStore> earlier, MemoryEventStore &later, qint64 firstLaterId);
    ~LayeredEventStore() override;

    bool append(QList<Event> &events) override;
    QList<qint64> ids(const EventFilter &filter) override;
    QList<Event> byIds(const QList<qint64> &ids) override;
    QList<Event> find(const EventFilter &filter, int limit = -1) override;
    int count(const EventFilter &filter) override;
    bool acknowledge(const QList<qint64> &ids) override;
    int removeBefore(const QDateTime &time) override;
    QString lastError() const override { return QString(); }

private:
    bool isLater(qint64 id) const { return id >= m_firstLater; }
    bool acknowledgedHere(qint64 id) const { return m_allAcknowledged || m_acknowledged.contains(id); }
    QList<Event> earlierMatching(const EventFilter &filter, int limit);

    std::unique_ptr<EventStore> m_earlier;
    MemoryEventStore &m_later;
    qint64 m_firstLater;
    QSet<qint64> m_acknowledged;
    bool m_allAcknowledged = false;
};

} // namespace ksbcc
