#pragma once

#include "events/EventStore.h"

#include <QVariantList>

class QSqlQuery;

namespace ksbcc {

// What the SQLite and the PostgreSQL journal share: the columns they read, the WHERE of a filter.
enum class SqlDialect { Sqlite, Postgres };

// The columns eventFromRow() reads, in its order.
QString eventColumns();
// The WHERE part of a filter (" WHERE ..." or "") and its values, in order.
QString eventWhere(const EventFilter &filter, SqlDialect dialect, QVariantList *values);
Event eventFromRow(const QSqlQuery &q);
// Ids written for "id IN (...)": numbers only, so nothing to bind.
QString eventIdList(const QList<qint64> &ids);
// The rows of an executed query, in the order of ids; an id with no row is left out.
QList<Event> eventsInIdOrder(QSqlQuery &q, const QList<qint64> &ids);
// A null text would be stored as NULL.
inline QString notNull(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace ksbcc
