/*
 * Builds the SQL text both journal back ends share: the column list, a WHERE clause with
 * positional values from a filter, and an id list, and turns result rows back into events.
 * eventWhere appends to values in the order its ? marks appear, so the caller binds them in
 * sequence. eventFromRow reads by position in eventColumns() order, so the two must change
 * together.
 */
#include "events/EventSql.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace ksbcc {

namespace {

QString likePattern(const QString &text)
{
    QString escaped = text;
    // The backslash is escaped first so the backslashes added for % and _ are not doubled; "50%"
    // becomes "%50\%%" and matches only a literal percent sign.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

} // namespace

QString eventColumns()
{
    return QStringLiteral("id, time, server, address, kind, subject, from_value, to_value, detail, severity, acknowledged,"
                          " uid, operator, acknowledged_by, acknowledged_at");
}

QString eventWhere(const EventFilter &f, SqlDialect dialect, QVariantList *values)
{
    // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's ILIKE of all.
    const QString like = dialect == SqlDialect::Postgres ? QStringLiteral(" ILIKE ? ESCAPE '\\'")
                                                         : QStringLiteral(" LIKE ? ESCAPE '\\'");
    QStringList parts;
    if (f.since.isValid()) {
        parts << QStringLiteral("time >= ?");
        values->append(f.since.toMSecsSinceEpoch());
    }
    if (!f.kinds.isEmpty()) {
        QStringList marks;
        for (const EventKind kind : f.kinds) {
            marks << QStringLiteral("?");
            values->append(kindName(kind));
        }
        parts << QStringLiteral("kind IN (") + marks.join(u',') + u')';
    }
    // Alarms are stored as severity 0.
    if (f.alarmsOnly)
        parts << QStringLiteral("severity = 0");
    if (f.unacknowledgedOnly)
        parts << (dialect == SqlDialect::Postgres ? QStringLiteral("NOT acknowledged") : QStringLiteral("acknowledged = 0"));
    if (!f.server.isEmpty()) {
        // The server text is bound twice, once for each of the two marks.
        parts << u'(' + QStringLiteral("server") + like + QStringLiteral(" OR address") + like + u')';
        values->append(likePattern(f.server));
        values->append(likePattern(f.server));
    }
    if (!f.text.isEmpty()) {
        QStringList any;
        // One mark and one value per column, so a text filter adds six values.
        for (const char *column : {"server", "address", "subject", "from_value", "to_value", "detail"}) {
            any << QString::fromLatin1(column) + like;
            values->append(likePattern(f.text));
        }
        parts << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    // With since set and alarmsOnly, this gives " WHERE time >= ? AND severity = 0" and one value.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

Event eventFromRow(const QSqlQuery &q)
{
    Event e;
    e.id = q.value(0).toLongLong();
    e.time = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), Qt::UTC);
    e.server = q.value(2).toString();
    e.address = q.value(3).toString();
    // An unknown kind name is read as Server rather than failing the row.
    if (!kindFromName(q.value(4).toString(), &e.kind))
        e.kind = EventKind::Server;
    e.subject = q.value(5).toString();
    e.from = q.value(6).toString();
    e.to = q.value(7).toString();
    e.detail = q.value(8).toString();
    // Clamped to 0..2 so an out-of-range stored number still gives a valid Severity.
    e.severity = Severity(qBound(0, q.value(9).toInt(), 2));
    e.acknowledged = q.value(10).toBool();
    e.uid = q.value(11).toString();
    e.operatorName = q.value(12).toString();
    e.acknowledgedBy = q.value(13).toString();
    if (!q.value(14).isNull())
        e.acknowledgedAt = QDateTime::fromMSecsSinceEpoch(q.value(14).toLongLong(), Qt::UTC);
    return e;
}

QString eventIdList(const QList<qint64> &ids)
{
    QStringList numbers;
    numbers.reserve(ids.size());
    for (const qint64 id : ids)
        numbers << QString::number(id);
    return numbers.join(u',');
}

QList<Event> eventsInIdOrder(QSqlQuery &q, const QList<qint64> &ids)
{
    // Rows come back in the database's order; hashing them by id lets the output follow the
    // caller's order, and an id listed twice yields its event twice.
    QHash<qint64, Event> found;
    while (q.next()) {
        Event e = eventFromRow(q);
        found.insert(e.id, std::move(e));
    }
    QList<Event> out;
    for (const qint64 id : ids) {
        const auto it = found.constFind(id);
        if (it != found.constEnd())
            out.append(*it);
    }
    return out;
}

} // namespace ksbcc
