/*
 * Keeps the event journal in an SQLite file through a Qt SQL connection of its own, named per
 * instance so several stores can be open at once. open() makes the file readable by its owner
 * alone when writing, sets a busy timeout and a smaller page cache, then either checks the schema
 * version (read-only) or turns on the write-ahead log and runs migrate(). migrate() applies the
 * steps of kMigrations in one transaction and records the version in user_version. The other
 * methods use the connection that open() registered and record any failure in m_error through
 * fail(). Reads select columns(), so a first-version file opened read-only still yields rows in
 * the current shape.
 */
#include "events/SqliteEventStore.h"

#include "events/EventSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace ksbcc {

namespace {

// Each step takes the schema from the version before it to its own (index + 1).
const char *const kMigrations[] = {
    "CREATE TABLE events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time INTEGER NOT NULL," // milliseconds since 1970, UTC
    " server TEXT NOT NULL, address TEXT NOT NULL, kind TEXT NOT NULL, subject TEXT NOT NULL,"
    " from_value TEXT NOT NULL, to_value TEXT NOT NULL, detail TEXT NOT NULL,"
    " severity INTEGER NOT NULL, acknowledged INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX events_time ON events(time);"
    "CREATE INDEX events_open_alarms ON events(id) WHERE severity = 0 AND acknowledged = 0;",
    // Who sent a command or acknowledged an alarm, the event's own id, and what a shared journal
    // has not taken yet.
    "ALTER TABLE events ADD COLUMN uid TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE events ADD COLUMN operator TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE events ADD COLUMN acknowledged_by TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE events ADD COLUMN acknowledged_at INTEGER;"
    "ALTER TABLE events ADD COLUMN unsent INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX events_unsent ON events(id) WHERE unsent = 1;",
};
// The number of steps must equal kSchemaVersion, so adding a step without raising the version, or
// the reverse, does not compile.
static_assert(std::size(kMigrations) == SqliteEventStore::kSchemaVersion);

// How long, in milliseconds, SQLite waits on a lock held by another connection before a statement
// fails as busy.
constexpr int kBusyTimeoutMs = 2000;
// A journal of the first version, read without migrating it: the later columns are empty.
const char *const kFirstColumns = "id, time, server, address, kind, subject, from_value, to_value, detail, severity,"
                                  " acknowledged, '', '', '', NULL";

} // namespace

SqliteEventStore::SqliteEventStore(const QString &path, Mode mode)
    : m_path(path), m_mode(mode)
{
    // Shared by every instance and atomic, so stores made on different threads still get distinct
    // connection names, e.g. "events-1" and then "events-2".
    static std::atomic<int> serial{0};
    m_connection = QStringLiteral("events-%1").arg(++serial);
}

SqliteEventStore::~SqliteEventStore()
{
    // m_opened is set just before addDatabase, so a store whose open() failed earlier has no
    // connection to remove.
    if (!m_opened)
        return;
    {
        // The handle lives in its own block so it is gone before removeDatabase; Qt warns when a
        // connection is removed while a QSqlDatabase still refers to it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool SqliteEventStore::fail(const QString &what, const QString &why)
{
    // Example: fail("write", "disk I/O error") leaves m_error as "write: disk I/O error"; it
    // returns false so callers can return its result directly.
    m_error = what + QStringLiteral(": ") + why;
    return false;
}

bool SqliteEventStore::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(sql))
        return fail(sql.section(u' ', 0, 1), q.lastError().text());
    return true;
}

bool SqliteEventStore::open()
{
    const bool writing = m_mode == Mode::ReadWrite;
    const QFileInfo info(m_path);
    // A reader never creates a journal; a missing file is reported rather than letting SQLite make
    // an empty one.
    if (!writing && !info.exists())
        return fail(m_path, QStringLiteral("no journal"));
    if (writing && !info.exists()) {
        // Created readable by its owner alone before SQLite opens it; the log files take its mode.
        if (!QDir().mkpath(info.absolutePath()))
            return fail(m_path, QStringLiteral("cannot make its folder"));
        QFile file(m_path);
        // NewOnly fails if the file appeared meanwhile, so an existing journal is never truncated
        // or given a new mode here.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(m_path, file.errorString());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Set before addDatabase, so the destructor removes the connection even when opening or a
    // later step fails.
    m_opened = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Example: a reader gets "QSQLITE_BUSY_TIMEOUT=2000;QSQLITE_OPEN_READONLY", a writer just
    // "QSQLITE_BUSY_TIMEOUT=2000".
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                               .arg(kBusyTimeoutMs)
                               .arg(writing ? QString() : QStringLiteral(";QSQLITE_OPEN_READONLY")));
    if (!db.open())
        return fail(m_path, db.lastError().text());
    // What SQLite keeps of the file per connection: its default of 2 MiB filled over the days a
    // journal grows, where the newest pages are all that is read again. Failing to set it is no fault.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-512"));
    if (!writing) {
        QSqlQuery q(db);
        // A reader never migrates; it only checks that it can read this version.
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return fail(m_path, q.lastError().text());
        const int version = q.value(0).toInt();
        q.finish();
        if (version > kSchemaVersion)
            return fail(m_path, QStringLiteral("written by a newer version of the program"));
        // A user_version of 0 means the schema was never created, as in an empty SQLite file.
        if (version < 1)
            return fail(m_path, QStringLiteral("no journal"));
        // A version-1 file stays at 1 here, so columns() selects empty values for the columns it
        // lacks.
        m_version = version;
        return true;
    }
    QSqlQuery wal(db);
    if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !wal.next())
        return fail(m_path, wal.lastError().text());
    const bool walOn = wal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    wal.finish();
    if (!walOn)
        return fail(m_path, QStringLiteral("cannot keep a write-ahead log"));
    // Both must succeed; migrate() runs only once the write-ahead log is on.
    return exec(QStringLiteral("PRAGMA synchronous=NORMAL")) && migrate();
}

QString SqliteEventStore::columns() const
{
    // An older file is read through kFirstColumns, which selects constants in place of the later
    // columns so rows keep the same shape.
    return m_version < 2 ? QLatin1String(kFirstColumns) : eventColumns();
}

bool SqliteEventStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(m_path, q.lastError().text());
    const int version = q.value(0).toInt();
    q.finish(); // a statement still open would hold the transaction below
    if (version > kSchemaVersion)
        return fail(m_path, QStringLiteral("written by a newer version of the program"));
    m_version = kSchemaVersion;
    // An up-to-date file needs no transaction.
    if (version == kSchemaVersion)
        return true;
    if (!db.transaction())
        return fail(m_path, db.lastError().text());
    // Steps run from the file's version on: a version-1 file runs only kMigrations[1], a new file
    // (version 0) runs both. One transaction covers them all, so a failing step leaves the file at
    // its old version.
    for (int v = version; v < kSchemaVersion; ++v) {
        // Each statement runs on its own, as a Qt SQL query executes one statement per exec;
        // SkipEmptyParts drops the empty piece after the trailing semicolon.
        const QStringList statements = QString::fromLatin1(kMigrations[v]).split(u';', Qt::SkipEmptyParts);
        for (const QString &sql : statements) {
            if (!exec(sql)) {
                db.rollback();
                return false;
            }
        }
    }
    // user_version is set inside the same transaction, so the new columns and the version number
    // are committed together.
    if (!exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) || !db.commit()) {
        db.rollback();
        // When exec failed, m_error already holds its message; otherwise the commit's own error is
        // reported.
        return fail(m_path, m_error.isEmpty() ? db.lastError().text() : m_error);
    }
    return true;
}

bool SqliteEventStore::append(QList<Event> &events)
{
    // Rows written here are stored with unsent = 0.
    return insert(events, false);
}

bool SqliteEventStore::keepUnsent(QList<Event> &events)
{
    // The same rows with unsent = 1, later read back by unsent() and cleared by markSent().
    return insert(events, true);
}

bool SqliteEventStore::insert(QList<Event> &events, bool unsent)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // An empty list succeeds without a transaction.
    if (events.isEmpty())
        return true;
    // One transaction for the batch: either every event is stored or none is, with a single commit
    // rather than one per row.
    if (!db.transaction())
        return fail(QStringLiteral("write"), db.lastError().text());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO events (time, server, address, kind, subject, from_value, to_value,"
                             " detail, severity, acknowledged, uid, operator, acknowledged_by, acknowledged_at, unsent)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Ids are gathered aside and written into events only after the commit, so on failure the
    // caller's events keep the ids they had.
    QList<qint64> ids;
    ids.reserve(events.size());
    for (const Event &e : std::as_const(events)) {
        q.addBindValue(e.time.toMSecsSinceEpoch());
        q.addBindValue(notNull(e.server));
        q.addBindValue(notNull(e.address));
        q.addBindValue(kindName(e.kind));
        q.addBindValue(notNull(e.subject));
        q.addBindValue(notNull(e.from));
        q.addBindValue(notNull(e.to));
        q.addBindValue(notNull(e.detail));
        q.addBindValue(int(e.severity));
        q.addBindValue(e.acknowledged ? 1 : 0);
        q.addBindValue(notNull(e.uid));
        q.addBindValue(notNull(e.operatorName));
        q.addBindValue(notNull(e.acknowledgedBy));
        // An invalid acknowledgement time is stored as NULL.
        q.addBindValue(e.acknowledgedAt.isValid() ? QVariant(e.acknowledgedAt.toMSecsSinceEpoch()) : QVariant());
        q.addBindValue(unsent ? 1 : 0);
        if (!q.exec()) {
            const QString why = q.lastError().text();
            db.rollback();
            return fail(QStringLiteral("write"), why);
        }
        ids.append(q.lastInsertId().toLongLong());
    }
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        return fail(QStringLiteral("write"), why);
    }
    // ids holds one entry per event here, since every successful insert appended one.
    for (qsizetype i = 0; i < events.size(); ++i)
        events[i].id = ids.at(i);
    return true;
}

QList<qint64> SqliteEventStore::ids(const EventFilter &filter)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QVariantList values;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Newest first; eventWhere fills values with the parameters for its placeholders, in order,
    // and they are bound in that order.
    q.prepare(QStringLiteral("SELECT id FROM events") + eventWhere(filter, SqlDialect::Sqlite, &values) + QStringLiteral(" ORDER BY id DESC"));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    QList<qint64> out;
    if (!q.exec()) {
        fail(QStringLiteral("read"), q.lastError().text());
        // A failed read returns an empty list; only lastError() tells it from no matches.
        return out;
    }
    while (q.next())
        out.append(q.value(0).toLongLong());
    return out;
}

QList<Event> SqliteEventStore::byIds(const QList<qint64> &ids)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QList<Event> out;
    if (ids.isEmpty())
        return out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The ids go into the SQL text through eventIdList rather than as bound values.
    if (!q.exec(QStringLiteral("SELECT ") + columns() + QStringLiteral(" FROM events WHERE id IN (") + eventIdList(ids)
                + u')')) {
        fail(QStringLiteral("read"), q.lastError().text());
        return out;
    }
    // SQL sets no order for rows matched by an IN list, so the rows go through eventsInIdOrder
    // together with ids.
    return eventsInIdOrder(q, ids);
}

QList<Event> SqliteEventStore::find(const EventFilter &filter, int limit)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QVariantList values;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // With the default limit of -1 the query ends in "LIMIT -1", which SQLite takes as no limit.
    q.prepare(QStringLiteral("SELECT ") + columns() + QStringLiteral(" FROM events")
              + eventWhere(filter, SqlDialect::Sqlite, &values) + QStringLiteral(" ORDER BY id DESC LIMIT ") + QString::number(limit));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    QList<Event> out;
    if (!q.exec()) {
        fail(QStringLiteral("read"), q.lastError().text());
        return out;
    }
    while (q.next())
        out.append(eventFromRow(q));
    return out;
}

int SqliteEventStore::count(const EventFilter &filter)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QVariantList values;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM events") + eventWhere(filter, SqlDialect::Sqlite, &values));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    // Failure and an empty result both give 0; lastError() tells them apart.
    if (!q.exec() || !q.next()) {
        fail(QStringLiteral("read"), q.lastError().text());
        return 0;
    }
    return q.value(0).toInt();
}

bool SqliteEventStore::acknowledge(const QList<qint64> &ids)
{
    // Leaves acknowledged_by empty and acknowledged_at NULL.
    return acknowledgeAs(ids, QString(), QDateTime());
}

bool SqliteEventStore::acknowledgeAs(const QList<qint64> &ids, const QString &by, const QDateTime &at)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // Rows already acknowledged are left alone, so a later acknowledgement never overwrites who
    // and when.
    QString sql = QStringLiteral("UPDATE events SET acknowledged = 1, acknowledged_by = ?, acknowledged_at = ?"
                                 " WHERE acknowledged = 0");
    // An empty list adds no id condition: every unacknowledged event is acknowledged.
    if (!ids.isEmpty()) {
        QStringList numbers;
        for (const qint64 id : ids)
            numbers << QString::number(id);
        sql += QStringLiteral(" AND id IN (") + numbers.join(u',') + u')';
    }
    q.prepare(sql);
    q.addBindValue(notNull(by));
    q.addBindValue(at.isValid() ? QVariant(at.toMSecsSinceEpoch()) : QVariant());
    if (!q.exec())
        return fail(QStringLiteral("acknowledge"), q.lastError().text());
    return true;
}

QList<Event> SqliteEventStore::unsent(int limit)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QList<Event> out;
    // Lowest id first, so kept events are read back in the order they were stored; at most limit
    // rows, e.g. unsent(100) returns up to 100.
    if (!q.exec(QStringLiteral("SELECT ") + columns() + QStringLiteral(" FROM events WHERE unsent = 1 ORDER BY id LIMIT ")
                + QString::number(limit))) {
        fail(QStringLiteral("read"), q.lastError().text());
        return out;
    }
    while (q.next())
        out.append(eventFromRow(q));
    return out;
}

bool SqliteEventStore::markSent(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return true;
    QStringList numbers;
    for (const qint64 id : ids)
        numbers << QString::number(id);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("UPDATE events SET unsent = 0 WHERE id IN (") + numbers.join(u',') + u')'))
        return fail(QStringLiteral("write"), q.lastError().text());
    return true;
}

int SqliteEventStore::removeBefore(const QDateTime &time)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM events WHERE time < ?"));
    q.addBindValue(time.toMSecsSinceEpoch());
    if (!q.exec()) {
        fail(QStringLiteral("remove"), q.lastError().text());
        return 0;
    }
    // The number of rows deleted, 0 also on failure; time is compared as UTC milliseconds, as
    // stored.
    return q.numRowsAffected();
}

} // namespace ksbcc
