/*
 * Presents events as a tree for a view: the newest is top row 0, and runs of same-type events
 * close in time collapse into one burst row whose children are its events, newest first. m_ids
 * holds every matching id oldest first, a position being its index there; m_entries holds the top
 * rows as position ranges in that order, so top row r is entry size-1-r. Events are read a page at
 * a time on demand, while times and types are kept only for the newest events, where bursts can
 * still form.
 */
#include "events/EventListModel.h"

#include "events/AlarmDigest.h"
#include "events/MemoryEventStore.h"
#include "support/Translate.h"

#include <QColor>
#include <QFont>

namespace ksbcc {

namespace {
// A child's internal id is its burst's place in the entries plus one; a top row's is 0.
constexpr quintptr kTop = 0;
}

EventListModel::EventListModel(QObject *parent)
    : QAbstractItemModel(parent)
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
    m_stamps.clear();
    m_ids.clear();
    m_acknowledged.clear();
    m_openAlarms.clear();
    if (m_store) {
        // The store lists ids newest first; they are reversed so that new events append at the end
        // of m_ids.
        const QList<qint64> newestFirst = m_store->ids(m_filter);
        m_ids.reserve(newestFirst.size());
        for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
            m_ids.append(*it);
        // The newest events are read now anyway (they are the rows shown first): their times
        // and types find the bursts among them.
        for (qsizetype first = 0; first < newestFirst.size() && first < kGroupedRecent; first += kPage) {
            const QList<Event> page = m_store->byIds(newestFirst.mid(first, kPage));
            for (const Event &e : page) {
                stamp(e);
                m_cache.insert(e.id, new Event(e));
            }
        }
        // Open alarms are counted across the whole store, not only under the current filter.
        EventFilter open;
        open.alarmsOnly = true;
        open.unacknowledgedOnly = true;
        const QList<qint64> ids = m_store->ids(open);
        m_openAlarms = QSet<qint64>(ids.cbegin(), ids.cend());
    }
    regroup();
    endResetModel();
    emit openAlarmsChanged(int(m_openAlarms.size()));
}

void EventListModel::stamp(const Event &e)
{
    // Seconds and type are all continues() needs, kept apart from the cached events.
    m_stamps.insert(e.id, {e.time.toSecsSinceEpoch(), int(eventTypeOf(e))});
}

void EventListModel::forgetOldStamps()
{
    // The stamped events are the newest ones; a burst only ever grows at the top, so older
    // stamps are never asked for again until a reload stamps afresh.
    if (m_stamps.size() <= 2 * kGroupedRecent)
        return;
    // Were kGroupedRecent 100: with 1000 ids and 250 stamps, positions 750 to 899 lose theirs and
    // 900 to 999 keep them; this relies on the stamps covering the newest positions without a gap.
    const qsizetype keepFrom = m_ids.size() - kGroupedRecent;
    for (qsizetype p = m_ids.size() - m_stamps.size(); p < keepFrom; ++p)
        m_stamps.remove(m_ids.at(p));
}

bool EventListModel::continues(qint64 previous, qint64 next) const
{
    const auto a = m_stamps.constFind(previous);
    const auto b = m_stamps.constFind(next);
    // An unstamped event never continues anything, which keeps old events out of bursts.
    if (a == m_stamps.cend() || b == m_stamps.cend() || a->type != b->type)
        return false;
    const qint64 gap = b->secs - a->secs;
    // A negative gap, a later event with an earlier time, breaks the run.
    return gap >= 0 && gap <= kGroupGapSecs;
}

void EventListModel::regroup()
{
    m_entries.clear();
    int i = 0;
    const int n = int(m_ids.size());
    while (i < n) {
        int end = i + 1;
        // Were kGroupMin 3: types A A A B within the gap give entries {0,3} and {3,1}, while A A B
        // gives three singles.
        while (end < n && continues(m_ids.at(end - 1), m_ids.at(end)))
            ++end;
        if (end - i >= kGroupMin) {
            m_entries.append({i, end - i});
        } else {
            for (int k = i; k < end; ++k)
                m_entries.append({k, 1});
        }
        i = end;
    }
}

void EventListModel::addStored(const QList<Event> &events)
{
    // Kept to emit openAlarmsChanged only when the count moved.
    const int alarms = int(m_openAlarms.size());
    QList<const Event *> shown; // oldest first
    for (const Event &e : events) {
        // Open alarms are tracked even for events the filter hides, as in reload().
        if (e.isAlarm() && !e.acknowledged)
            m_openAlarms.insert(e.id);
        if (eventMatches(e, m_filter))
            shown.append(&e);
    }
    // Single rows wait here to go on top in one insertion; a burst's change goes at once.
    int waiting = 0;
    // The waiting singles are the ids just before `end`.
    const auto insertWaiting = [this, &waiting](int end) {
        if (waiting == 0)
            return;
        // The singles at positions end-waiting to end-1 become top rows 0 to waiting-1, the newest
        // on row 0.
        beginInsertRows(QModelIndex(), 0, waiting - 1);
        for (int k = end - waiting; k < end; ++k)
            m_entries.append({k, 1});
        endInsertRows();
        waiting = 0;
    };
    for (const Event *e : std::as_const(shown)) {
        stamp(*e);
        m_cache.insert(e->id, new Event(*e));
        const int position = int(m_ids.size());
        const qint64 previous = m_ids.value(position - 1, -1);
        m_ids.append(e->id);
        // With no previous event, or one it does not carry on, the event waits to become a single
        // row.
        if (previous < 0 || !continues(previous, e->id)) {
            ++waiting;
            continue;
        }
        // With nothing waiting, the previous event is the newest in m_entries; if that entry is a
        // burst, the event joins it as child row 0.
        if (waiting == 0 && !m_entries.isEmpty() && m_entries.constLast().count > 1) {
            // A burst grows: one more event at the top of its rows.
            const QModelIndex burst = index(0, 0);
            beginInsertRows(burst, 0, 0);
            ++m_entries.last().count;
            endInsertRows();
            // The burst row shows its newest event and its count, so its own texts change too.
            emit dataChanged(burst, index(0, ColumnCount - 1));
            continue;
        }
        // The single rows just before it that it carries on, newest first.
        const int firstWaiting = position - waiting;
        // Positions from firstWaiting on are waiting singles; an older one is single only if the
        // entry that many places before them starts there with count 1.
        const auto singleAt = [&](int p) {
            if (p >= firstWaiting)
                return true;
            const qsizetype e = m_entries.size() - (firstWaiting - p);
            return e >= 0 && m_entries.at(e).start == p && m_entries.at(e).count == 1;
        };
        // chain counts the single rows, the previous one included, that lead without a break into
        // the new event.
        int chain = 1;
        while (position - chain - 1 >= 0 && singleAt(position - chain - 1)
               && continues(m_ids.at(position - chain - 1), m_ids.at(position - chain)))
            ++chain;
        // Were kGroupMin 3: continuing singles at positions 5 and 6 and a new event at 7 give
        // chain 2 and a burst of three; a lone previous single gives chain 1, and the event waits.
        if (chain + 1 < kGroupMin) {
            ++waiting;
            continue;
        }
        // They become a burst: the newer ones go, the oldest turns into the burst's row.
        insertWaiting(position);
        if (chain > 1) {
            // The newer chain-1 rows go; the oldest single's entry stays as the burst row, already
            // starting at the chain's first position.
            beginRemoveRows(QModelIndex(), 0, chain - 2);
            m_entries.resize(m_entries.size() - (chain - 1));
            endRemoveRows();
        }
        const QModelIndex burst = index(0, 0);
        // chain+1 children: the chain and the new event.
        beginInsertRows(burst, 0, chain);
        m_entries.last().count = chain + 1;
        endInsertRows();
        emit dataChanged(burst, index(0, ColumnCount - 1));
    }
    // Singles still waiting after the loop become top rows here.
    insertWaiting(int(m_ids.size()));
    forgetOldStamps();
    if (m_openAlarms.size() != alarms)
        emit openAlarmsChanged(int(m_openAlarms.size()));
}

void EventListModel::markAcknowledged(const QList<qint64> &ids)
{
    if (ids.isEmpty()) {
        // An empty list, as the journal's acknowledged signal sends for every alarm, acknowledges
        // all open alarms.
        m_acknowledged.unite(m_openAlarms);
        m_openAlarms.clear();
    } else {
        for (const qint64 id : ids) {
            m_acknowledged.insert(id);
            m_openAlarms.remove(id);
            // Read again when shown: who acknowledged it, once the journal has it.
            m_cache.remove(id);
        }
    }
    // The view asks again for what it shows; nothing is read for rows out of sight.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_entries.size()) - 1, ColumnCount - 1));
    // A burst's children are separate indexes, so each burst needs its own dataChanged.
    for (int e = 0; e < m_entries.size(); ++e) {
        if (m_entries.at(e).count > 1) {
            const QModelIndex parent = index(int(m_entries.size()) - 1 - e, 0);
            emit dataChanged(index(0, 0, parent), index(m_entries.at(e).count - 1, ColumnCount - 1, parent));
        }
    }
    emit openAlarmsChanged(int(m_openAlarms.size()));
}

const Event *EventListModel::eventFor(int position) const
{
    if (position < 0 || position >= m_ids.size() || !m_store)
        return nullptr;
    const qint64 id = m_ids.at(position);
    if (Event *e = m_cache.object(id))
        return e;
    // The page around it (newest first, as the rows go), in one read.
    const int row = int(m_ids.size()) - 1 - position;
    // Pages are counted by row, newest first: were kPage 50, row 123 reads rows 100 to 149 in one
    // byIds call.
    const int first = row - row % kPage;
    QList<qint64> page;
    for (int r = first; r < first + kPage && r < m_ids.size(); ++r)
        page.append(m_ids.at(m_ids.size() - 1 - r));
    const QList<Event> events = m_store->byIds(page);
    for (const Event &e : events)
        m_cache.insert(e.id, new Event(e));
    // Null if the store returned no event with that id.
    return m_cache.object(id);
}

qint64 EventListModel::idAt(int row) const
{
    // Rows run newest first, so row 0 is the last id; out of range gives 0.
    return row >= 0 && row < m_ids.size() ? m_ids.at(m_ids.size() - 1 - row) : 0;
}

Event EventListModel::eventAt(int row) const
{
    const Event *e = eventFor(int(m_ids.size()) - 1 - row);
    if (!e)
        return Event();
    Event out = *e;
    // With an empty acknowledgement list the cached copies are kept, so this overlay is what marks
    // them.
    if (m_acknowledged.contains(out.id))
        out.acknowledged = true;
    return out;
}

const EventListModel::Entry *EventListModel::entryOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() != kTop)
        return nullptr;
    const int e = entryOfRow(index.row());
    return e >= 0 && e < m_entries.size() ? &m_entries.at(e) : nullptr;
}

int EventListModel::positionOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    if (index.internalId() == kTop) {
        const Entry *entry = entryOf(index);
        // A top row stands for its newest event, or a single's only one.
        return entry ? entry->start + entry->count - 1 : -1;
    }
    const int e = int(index.internalId()) - 1;
    if (e < 0 || e >= m_entries.size() || index.row() >= m_entries.at(e).count)
        return -1;
    const Entry &entry = m_entries.at(e);
    // Child row 0 is the newest: for entry {5,3}, row 0 is position 7 and row 2 is position 5.
    return entry.start + entry.count - 1 - index.row();
}

Event EventListModel::eventAt(const QModelIndex &index) const
{
    const int position = positionOf(index);
    return position < 0 ? Event() : eventAt(int(m_ids.size()) - 1 - position);
}

QList<qint64> EventListModel::idsAt(const QModelIndex &index) const
{
    if (const Entry *entry = entryOf(index)) {
        QList<qint64> ids;
        // Newest first, as the children are shown.
        for (int k = entry->start + entry->count - 1; k >= entry->start; --k)
            ids << m_ids.at(k);
        return ids;
    }
    const int position = positionOf(index);
    return position < 0 ? QList<qint64>() : QList<qint64>{m_ids.at(position)};
}

bool EventListModel::isGroup(const QModelIndex &index) const
{
    const Entry *entry = entryOf(index);
    return entry && entry->count > 1;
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
        const QString to = eventValueText(e, e.to);
        QString text = e.from.isEmpty() ? to : eventValueText(e, e.from) + QStringLiteral(" \u2192 ") + to;
        if (!e.detail.isEmpty())
            text += QStringLiteral(" (") + e.detail + u')';
        if (!e.operatorName.isEmpty())
            text += QStringLiteral(" \u2014 ") + e.operatorName;
        if (!e.acknowledgedBy.isEmpty())
            text += QStringLiteral(" \u2014 ")
                + Translate(QStringLiteral("acknowledged by %1 at %2"))
                      .arg(e.acknowledgedBy, e.acknowledgedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return text;
    }
    }
    return QString();
}

QString EventListModel::groupText(const Entry &entry, int column) const
{
    const Event *newest = eventFor(entry.start + entry.count - 1);
    if (!newest)
        return QString();
    switch (column) {
    case ServerColumn: {
        // The first few servers, from the page the newest is on.
        QStringList names;
        // Each eventFor may read a page; at most three distinct servers are listed, newest first.
        for (int k = entry.start + entry.count - 1; k >= entry.start && names.size() < 3; --k) {
            if (const Event *e = eventFor(k); e && !names.contains(e->server))
                names << e->server;
        }
        return names.join(QStringLiteral(", ")) + QStringLiteral(", \u2026");
    }
    case EventColumn:
        return burstTitle(eventTypeOf(*newest), entry.count);
    default:
        return columnText(*newest, column);
    }
}

QStringList EventListModel::csvHeader()
{
    return {QStringLiteral("time"), QStringLiteral("server"), QStringLiteral("address"), QStringLiteral("kind"),
            QStringLiteral("event"), QStringLiteral("subject"), QStringLiteral("from"), QStringLiteral("to"),
            QStringLiteral("detail"), QStringLiteral("severity"), QStringLiteral("acknowledged")};
}

QStringList EventListModel::csvFields(const Event &e)
{
    // The fields follow csvHeader's order, one for one.
    return {eventTimeText(e.time), e.server, e.address, kindName(e.kind), eventTypeTitle(eventTypeOf(e)), e.subject,
            e.from, e.to, e.detail, severityName(e.severity), e.acknowledged ? QStringLiteral("yes") : QStringLiteral("no")};
}

QModelIndex EventListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_entries.size() ? createIndex(row, column, kTop) : QModelIndex();
    const Entry *entry = entryOf(parent);
    // Only bursts of two or more have children.
    if (!entry || entry->count < 2 || row >= entry->count)
        return QModelIndex();
    return createIndex(row, column, quintptr(entryOfRow(parent.row()) + 1));
}

QModelIndex EventListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTop)
        return QModelIndex();
    const int e = int(child.internalId()) - 1;
    // Entry e is shown as top row size-1-e, as in markAcknowledged.
    return createIndex(int(m_entries.size()) - 1 - e, 0, kTop);
}

bool EventListModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_entries.isEmpty();
    const Entry *entry = entryOf(parent);
    // Children hang off column 0 only, matching rowCount.
    return entry && entry->count > 1 && parent.column() == 0;
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_entries.size());
    if (parent.column() != 0)
        return 0;
    const Entry *entry = entryOf(parent);
    return entry && entry->count > 1 ? entry->count : 0;
}

int EventListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Entry *group = isGroup(index) ? entryOf(index) : nullptr;
    // A burst's id is its newest event's.
    if (role == IdRole)
        return idsAt(index).value(0);
    if (role == CountRole)
        return group ? group->count : 1;
    if (role != Qt::DisplayRole && role != OpenAlarmRole && role != Qt::FontRole && role != Qt::ForegroundRole
        && role != Qt::ToolTipRole)
        return QVariant();
    const int position = positionOf(index);
    const Event *e = eventFor(position);
    if (!e)
        return QVariant();
    // A burst counts as open when any of its events is an unacknowledged alarm.
    bool open = m_openAlarms.contains(e->id);
    if (group && !open) {
        for (int k = group->start; k < group->start + group->count && !open; ++k)
            open = m_openAlarms.contains(m_ids.at(k));
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return group ? groupText(*group, index.column()) : columnText(*e, index.column());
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
        // Alarms no longer open get a darker red; other events keep the view's colours.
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
    // Titles are translated when asked for, in column order.
    return section >= 0 && section < ColumnCount ? Translate(QString::fromLatin1(titles[section])) : QVariant();
}

} // namespace ksbcc
