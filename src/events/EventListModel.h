#pragma once

#include "events/EventStore.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QHash>
#include <QSet>

namespace ksbcc {

// The events of a store, newest first: time, server, event, value. Only the ids of the matching
// events are held; the events themselves are read a page at a time as rows are shown, so a
// journal of hundreds of thousands of events costs little more than their ids.
//
// A burst (kGroupMin or more events of one type in a row, each within kGroupGapSecs of the one
// before, such as a cut link's "server stopped answering") is one row with the count, opened to
// its events. Bursts are found among the newest kGroupedRecent events of a reload and among
// every event that arrives while the model runs; older events are listed one by one.
class EventListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { TimeColumn, ServerColumn, EventColumn, ValueColumn, ColumnCount };
    enum Roles {
        IdRole = Qt::UserRole + 1,
        OpenAlarmRole, // an alarm not acknowledged yet (for a burst: one of its events)
        CountRole,     // events behind the row: 1, or the burst's size
    };
    static constexpr int kPage = 256;
    static constexpr int kGroupMin = 3;
    static constexpr qint64 kGroupGapSecs = 10;
    static constexpr int kGroupedRecent = 5000;

    explicit EventListModel(QObject *parent = nullptr);

    // The store read from (the journal's reader, which changes when it falls back to memory).
    void setStore(EventStore *store);
    void setFilter(const EventFilter &filter);
    const EventFilter &filter() const { return m_filter; }
    // Reads the matching ids again.
    void reload();
    // Events just stored: those that match go on top.
    void addStored(const QList<Event> &events);
    // Acknowledged (empty: every alarm).
    void markAcknowledged(const QList<qint64> &ids);

    // Every matching event one by one, newest first (what the export writes).
    int eventCount() const { return int(m_ids.size()); }
    Event eventAt(int row) const;
    qint64 idAt(int row) const;
    // The event of a row (a burst's newest) and the ids behind it (a burst's every one).
    Event eventAt(const QModelIndex &index) const;
    QList<qint64> idsAt(const QModelIndex &index) const;
    bool isGroup(const QModelIndex &index) const;
    // Ids of the alarms not acknowledged, in the whole store (not only those the filter shows).
    const QSet<qint64> &openAlarms() const { return m_openAlarms; }
    // Events whose time and type are held to find bursts: the newest, never more than
    // 2 * kGroupedRecent, so a list that runs for weeks holds little more than ids per event.
    int stampedCount() const { return int(m_stamps.size()); }

    // One line of text per event, as Copy and the export give it: time, server, address, event,
    // subject, from, to, severity.
    static QStringList csvHeader();
    static QStringList csvFields(const Event &e);
    // The text shown in a column.
    static QString columnText(const Event &e, int column);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void openAlarmsChanged(int count);

private:
    // A row of the top level: ids [start, start + count) of m_ids; a burst when count > 1.
    struct Entry {
        int start = 0;
        int count = 1;
    };
    struct Stamp {
        qint64 secs = 0; // since the epoch
        int type = 0;    // EventType
    };

    // Positions in m_ids (oldest first) and m_entries (oldest first, so new rows on top leave
    // the older ones where they are: a child's index names its burst by that place).
    int entryOfRow(int row) const { return int(m_entries.size()) - 1 - row; }
    int positionOf(const QModelIndex &index) const;
    const Entry *entryOf(const QModelIndex &index) const;
    // Whether event `next` carries on the burst whose newest is `previous`.
    bool continues(qint64 previous, qint64 next) const;
    void stamp(const Event &e);
    void forgetOldStamps();
    void regroup();
    const Event *eventFor(int position) const;
    QString groupText(const Entry &entry, int column) const;

    EventStore *m_store = nullptr;
    EventFilter m_filter;
    QList<qint64> m_ids; // oldest first
    QList<Entry> m_entries;
    QHash<qint64, Stamp> m_stamps;
    // Two pages: rows shown across a page's end. An event costs about 600 bytes here, and a larger
    // cache filled over the first hours of a control room's events looked like a leak.
    mutable QCache<qint64, Event> m_cache{2 * kPage};
    QSet<qint64> m_openAlarms;
    QSet<qint64> m_acknowledged; // since the store was read: it may not have them yet
};

} // namespace ksbcc
