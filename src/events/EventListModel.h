#pragma once

#include "events/EventStore.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QSet>

namespace ksbcc {

// The events of a store as a table, newest first: time, server, event, value. Only the ids of the
// matching events are held; the events themselves are read a page at a time as rows are shown,
// so a journal of hundreds of thousands of events costs little more than their ids.
class EventListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TimeColumn, ServerColumn, EventColumn, ValueColumn, ColumnCount };
    enum Roles {
        IdRole = Qt::UserRole + 1,
        OpenAlarmRole, // an alarm not acknowledged yet
    };
    static constexpr int kPage = 256;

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

    Event eventAt(int row) const;
    qint64 idAt(int row) const { return m_ids.value(row); }
    // Ids of the alarms not acknowledged, in the whole store (not only those the filter shows).
    const QSet<qint64> &openAlarms() const { return m_openAlarms; }

    // One line of text per event, as Copy and the export give it: time, server, address, event,
    // subject, from, to, severity.
    static QStringList csvHeader();
    static QStringList csvFields(const Event &e);
    // The text shown in a column.
    static QString columnText(const Event &e, int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void openAlarmsChanged(int count);

private:
    const Event *eventFor(int row) const;

    EventStore *m_store = nullptr;
    EventFilter m_filter;
    QList<qint64> m_ids; // newest first
    mutable QCache<qint64, Event> m_cache{8 * kPage};
    QSet<qint64> m_openAlarms;
    QSet<qint64> m_acknowledged; // since the store was read: it may not have them yet
};

} // namespace ksbcc
