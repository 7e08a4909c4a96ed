#include "events/EventListModel.h"

#include "events/MemoryEventStore.h"
#include "support/Translate.h"

#include <QColor>
#include <QFont>

namespace ksbcc {

EventListModel::EventListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void EventListModel::setStore(EventStore *store)
{
    m_store = store;
    reload();
}

void EventListModel::setFilter(const EventFilter &filter)
{
    m_filter = filter;
    reload();
}

void EventListModel::reload()
{
    beginResetModel();
    m_cache.clear();
    m_ids = m_store ? m_store->ids(m_filter) : QList<qint64>();
    m_acknowledged.clear();
    m_openAlarms.clear();
    if (m_store) {
        EventFilter open;
        open.alarmsOnly = true;
        open.unacknowledgedOnly = true;
        const QList<qint64> ids = m_store->ids(open);
        m_openAlarms = QSet<qint64>(ids.cbegin(), ids.cend());
    }
    endResetModel();
    emit openAlarmsChanged(int(m_openAlarms.size()));
}

void EventListModel::addStored(const QList<Event> &events)
{
    QList<const Event *> shown;
    const int alarms = int(m_openAlarms.size());
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->isAlarm() && !it->acknowledged)
            m_openAlarms.insert(it->id);
        if (eventMatches(*it, m_filter))
            shown.append(&*it);
    }
    if (!shown.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(shown.size()) - 1);
        QList<qint64> ids;
        ids.reserve(shown.size() + m_ids.size());
        for (const Event *e : std::as_const(shown)) {
            ids.append(e->id);
            m_cache.insert(e->id, new Event(*e));
        }
        m_ids = ids + m_ids;
        endInsertRows();
    }
    if (m_openAlarms.size() != alarms)
        emit openAlarmsChanged(int(m_openAlarms.size()));
}

void EventListModel::markAcknowledged(const QList<qint64> &ids)
{
    if (ids.isEmpty()) {
        m_acknowledged.unite(m_openAlarms);
        m_openAlarms.clear();
    } else {
        for (const qint64 id : ids) {
            m_acknowledged.insert(id);
            m_openAlarms.remove(id);
        }
    }
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_ids.size()) - 1, ColumnCount - 1));
    emit openAlarmsChanged(int(m_openAlarms.size()));
}

const Event *EventListModel::eventFor(int row) const
{
    if (row < 0 || row >= m_ids.size() || !m_store)
        return nullptr;
    const qint64 id = m_ids.at(row);
    if (Event *e = m_cache.object(id))
        return e;
    // The page around the row, in one read.
    const int first = row - row % kPage;
    const QList<Event> page = m_store->byIds(m_ids.mid(first, kPage));
    for (const Event &e : page)
        m_cache.insert(e.id, new Event(e));
    return m_cache.object(id);
}

Event EventListModel::eventAt(int row) const
{
    const Event *e = eventFor(row);
    if (!e)
        return Event();
    Event out = *e;
    if (m_acknowledged.contains(out.id))
        out.acknowledged = true;
    return out;
}

QString EventListModel::columnText(const Event &e, int column)
{
    switch (column) {
    case TimeColumn:
        return e.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ServerColumn:
        return e.server;
    case EventColumn:
        return e.subject.isEmpty() ? eventTypeTitle(eventTypeOf(e))
                                   : eventTypeTitle(eventTypeOf(e)) + QStringLiteral(": ") + e.subject;
    case ValueColumn: {
        QString text = e.from.isEmpty() ? e.to : e.from + QStringLiteral(" \u2192 ") + e.to;
        if (!e.detail.isEmpty())
            text += QStringLiteral(" (") + e.detail + u')';
        return text;
    }
    }
    return QString();
}

QStringList EventListModel::csvHeader()
{
    return {QStringLiteral("time"), QStringLiteral("server"), QStringLiteral("address"), QStringLiteral("kind"),
            QStringLiteral("event"), QStringLiteral("subject"), QStringLiteral("from"), QStringLiteral("to"),
            QStringLiteral("detail"), QStringLiteral("severity"), QStringLiteral("acknowledged")};
}

QStringList EventListModel::csvFields(const Event &e)
{
    return {eventTimeText(e.time), e.server, e.address, kindName(e.kind), eventTypeTitle(eventTypeOf(e)), e.subject,
            e.from, e.to, e.detail, severityName(e.severity), e.acknowledged ? QStringLiteral("yes") : QStringLiteral("no")};
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int EventListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == IdRole)
        return m_ids.value(index.row());
    if (role != Qt::DisplayRole && role != OpenAlarmRole && role != Qt::FontRole && role != Qt::ForegroundRole
        && role != Qt::ToolTipRole)
        return QVariant();
    const Event *e = eventFor(index.row());
    if (!e)
        return QVariant();
    const bool open = m_openAlarms.contains(e->id);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return columnText(*e, index.column());
    case OpenAlarmRole:
        return open;
    case Qt::FontRole:
        if (open) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (open)
            return QColor(0xb0, 0x10, 0x10);
        if (e->isAlarm())
            return QColor(0x80, 0x40, 0x40);
        return QVariant();
    }
    return QVariant();
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *const titles[] = {"Time", "Server", "Event", "Value"};
    return section >= 0 && section < ColumnCount ? Translate(QString::fromLatin1(titles[section])) : QVariant();
}

} // namespace ksbcc
