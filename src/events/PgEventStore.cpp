/*
 * Stores events in a PostgreSQL database that several workstations share, through a Qt SQL
 * connection named for each instance. open() connects with keepalive options, then migrate()
 * brings the schema up to kSchemaVersion under an advisory lock, or, for a reader, only checks it.
 * append() passes fleet changes through ksbcc_state so that a change seen by several workstations
 * is recorded once, and NOTIFY tells listeners of new rows and acknowledgements. A failed query
 * sets m_error and marks the connection suspect; check() later probes it and closes it when lost.
 * tryLead() takes a session lock that makes one workstation the recorder.
 */
#include "events/PgEventStore.h"

#include "events/EventSql.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <atomic>

namespace ksbcc {

namespace {

// Each step takes the schema from the version before it to its own (index + 1).
const char *const kMigrations[] = {
    "CREATE TABLE ksbcc_events ("
    " id BIGSERIAL PRIMARY KEY,"
    " uid TEXT NOT NULL UNIQUE,"  // made where the event was detected
    " time BIGINT NOT NULL,"      // milliseconds since 1970, UTC
    " server TEXT NOT NULL, address TEXT NOT NULL, kind TEXT NOT NULL, subject TEXT NOT NULL,"
    " from_value TEXT NOT NULL, to_value TEXT NOT NULL, detail TEXT NOT NULL,"
    " severity INTEGER NOT NULL, acknowledged BOOLEAN NOT NULL DEFAULT false,"
    " operator TEXT NOT NULL DEFAULT '', acknowledged_by TEXT NOT NULL DEFAULT '', acknowledged_at BIGINT);"
    "CREATE INDEX ksbcc_events_time ON ksbcc_events(time);"
    "CREATE INDEX ksbcc_events_open_alarms ON ksbcc_events(id) WHERE severity = 0 AND NOT acknowledged;"
    // The last known value of each thing of each server ("" subject: the server's own).
    "CREATE TABLE ksbcc_state (address TEXT NOT NULL, kind TEXT NOT NULL, subject TEXT NOT NULL,"
    " value TEXT NOT NULL, PRIMARY KEY (address, kind, subject));",
};
// Adding a schema step without raising kSchemaVersion, or the reverse, stops the build here.
static_assert(std::size(kMigrations) == PgEventStore::kSchemaVersion);

// Advisory lock keys: the recorder's (held by its session), the schema's and the writers' (held
// by a transaction; the writers' makes ids commit in their order, so "after id" misses none).
constexpr int kLockSpace = 0x6b736263;
constexpr int kRecorderLock = 1;
constexpr int kSchemaLock = 2;
constexpr int kWriteLock = 3;

// A vanished peer ends the session in bounded time: libpq's keepalives and user time-out on
// this side, the server's own on the other (see open()).
const char *const kConnectOptions = "keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
                                    "tcp_user_timeout=10000";
// Used only when the location gives no connect_timeout option of its own.
constexpr int kDefaultConnectTimeoutS = 5;
// The longest payload PostgreSQL carries is 8000 bytes; more ids than fit say "ack" alone.
constexpr int kPayloadLimit = 7900;

} // namespace

// Everything except commands and pictures goes through the ksbcc_state check in append(); those
// two are inserted without it.
bool isFleetChange(const Event &e)
{
    return e.kind != EventKind::Command && e.kind != EventKind::Picture;
}

PgEventStore::PgEventStore(const JournalLocation &where, Mode mode)
    : m_where(where), m_mode(mode)
{
    // A counter shared by all instances gives each one its own connection name, since Qt SQL keys
    // connections by name; the atomic lets instances be made on different threads.
    static std::atomic<int> serial{0};
    m_connection = QStringLiteral("pgevents-%1").arg(++serial);
}

PgEventStore::~PgEventStore()
{
    close();
}

void PgEventStore::close()
{
    m_open = false;
    m_leads = false;
    // Nothing to do when no connection of this name exists, as on a second close().
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The handle is scoped so that it is gone before removeDatabase, which Qt warns about for
        // a connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDriver *PgEventStore::driver() const
{
    return QSqlDatabase::database(m_connection, false).driver();
}

bool PgEventStore::fail(const QString &what, const QString &why)
{
    // Gives texts such as "write: " followed by the driver's reason with surrounding whitespace
    // trimmed.
    m_error = what + QStringLiteral(": ") + why.trimmed();
    return false;
}

bool PgEventStore::exec(const QString &sql)
{
    // Every lookup passes false, so a closed connection is never opened again by a query.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The first two words of the statement name the failure, e.g. "CREATE TABLE" for a migration
    // step.
    if (!q.exec(sql))
        return fail(sql.section(u' ', 0, 1), q.lastError().text());
    return true;
}

void PgEventStore::noteFailure()
{
    // Checked (and closed when lost) by the next check(), once no query holds the connection.
    m_suspect = true;
}

bool PgEventStore::check()
{
    if (!m_open)
        return false;
    QString why;
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // A trivial query proves the session still answers; success clears the suspect mark.
        if (q.exec(QStringLiteral("SELECT 1")) && q.next()) {
            m_suspect = false;
            return true;
        }
        why = q.lastError().text().trimmed();
    }
    // The reason is the probe's own error, else the last recorded error, else a fixed text;
    // close() leaves m_error as it is.
    const QString before = m_error;
    close();
    fail(QStringLiteral("journal database"),
         why.isEmpty() ? (before.isEmpty() ? QStringLiteral("the connection was lost") : before) : why);
    return false;
}

bool PgEventStore::open(bool *newer)
{
    if (newer)
        *newer = false;
    // Reopening starts from scratch: any earlier connection, and with its session any advisory
    // lock it held, goes with close().
    close();
    m_suspect = false;
    QString why;
    // do/while(false) lets each failed step break out to one error path.
    do {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        if (!db.isValid()) {
            why = QStringLiteral("the PostgreSQL driver of Qt SQL is missing");
            break;
        }
        db.setHostName(m_where.host);
        db.setPort(m_where.port);
        db.setUserName(m_where.user);
        db.setDatabaseName(m_where.database);
        // The fixed keepalive options come first, then the location's own, then a default timeout
        // unless one was given.
        QStringList options = QString::fromLatin1(kConnectOptions).split(u';');
        bool timeoutGiven = false;
        for (const auto &[key, value] : m_where.options) {
            // libpq reads the value up to a blank unless it is quoted.
            QString quoted = value;
            // Each value is single-quoted with backslashes and quotes escaped, so a value a b
            // becomes key='a b' and it's becomes key='it\'s'.
            quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            options << key + QStringLiteral("='") + quoted + u'\'';
            timeoutGiven = timeoutGiven || key == u"connect_timeout";
        }
        if (!timeoutGiven)
            options << QStringLiteral("connect_timeout=%1").arg(kDefaultConnectTimeoutS);
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            why = db.lastError().text();
            break;
        }
    } while (false);
    if (!why.isEmpty()) {
        close();
        return fail(m_where.text(), why);
    }
    m_open = true;
    // The server drops the session of a peer that went silent, and with it the recorder's lock.
    if (!exec(QStringLiteral("SET tcp_keepalives_idle = 5; SET tcp_keepalives_interval = 2;"
                             " SET tcp_keepalives_count = 3; SET tcp_user_timeout = 10000"))) {
        close();
        return false;
    }
    // Any failure after connecting closes again, so a store left open has passed migrate().
    if (!migrate(newer)) {
        close();
        return false;
    }
    return true;
}

bool PgEventStore::migrate(bool *newer)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A reader never creates or changes anything: it refuses a missing journal or a newer schema
    // and accepts an older one as it is.
    if (m_mode == Mode::Read) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT version FROM ksbcc_schema")) || !q.next())
            return fail(m_where.text(), QStringLiteral("no journal in this database yet"));
        const int version = q.value(0).toInt();
        if (version > kSchemaVersion) {
            if (newer)
                *newer = true;
            return fail(m_where.text(), QStringLiteral("the journal was made by a newer version of the program (schema %1)").arg(version));
        }
        return true;
    }
    if (!db.transaction())
        return fail(m_where.text(), db.lastError().text());
    // undo rolls back and returns false with m_error as the failing step left it.
    const auto undo = [&db, this] {
        const QString why = m_error;
        db.rollback();
        m_error = why;
        return false;
    };
    // The transaction-scoped schema lock makes workstations that open at once migrate one after
    // another; it is released at commit or rollback.
    if (!exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(kLockSpace).arg(kSchemaLock)))
        return undo();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT to_regclass('ksbcc_schema') IS NULL")) || !q.next()) {
        fail(m_where.text(), q.lastError().text());
        return undo();
    }
    // to_regclass gives NULL when the table does not exist, so true here means a database with no
    // journal yet.
    const bool empty = q.value(0).toBool();
    // finish() frees the result so that the same query object can run the next statement.
    q.finish();
    if (empty && !exec(QStringLiteral("CREATE TABLE ksbcc_schema (version INTEGER NOT NULL)")))
        return undo();
    if (!q.exec(QStringLiteral("SELECT version FROM ksbcc_schema"))) {
        fail(m_where.text(), q.lastError().text());
        return undo();
    }
    const bool hasRow = q.next();
    // No row means schema 0: every step from the first is run.
    const int version = hasRow ? q.value(0).toInt() : 0;
    q.finish();
    if (version > kSchemaVersion) {
        if (newer)
            *newer = true;
        fail(m_where.text(), QStringLiteral("the journal was made by a newer version of the program (schema %1); it is left as it is").arg(version));
        return undo();
    }
    // Example: at version 0 with kSchemaVersion 1 the single step runs, split at each ';' into its
    // CREATE statements, with the empty piece after the last ';' skipped; a step may therefore
    // hold no ';' except between statements.
    for (int v = version; v < kSchemaVersion; ++v) {
        const QStringList statements = QString::fromLatin1(kMigrations[v]).split(u';', Qt::SkipEmptyParts);
        for (const QString &sql : statements) {
            if (!exec(sql))
                return undo();
        }
    }
    if (version < kSchemaVersion) {
        // A table just made has no row, so the version is inserted; otherwise the one row is
        // updated.
        const QString sql = hasRow ? QStringLiteral("UPDATE ksbcc_schema SET version = %1")
                                   : QStringLiteral("INSERT INTO ksbcc_schema VALUES (%1)");
        if (!exec(sql.arg(kSchemaVersion)))
            return undo();
    }
    if (!db.commit()) {
        fail(m_where.text(), db.lastError().text());
        return undo();
    }
    return true;
}

bool PgEventStore::tryLead()
{
    if (!m_open)
        return false;
    // A workstation that already leads stays the recorder while the connection answers; a lost
    // connection is closed by check(), which clears m_leads.
    if (m_leads)
        return check() && m_leads;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // pg_try_advisory_lock returns at once: true means this session now holds the lock until it
    // ends, false means another session holds it.
    if (!q.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)").arg(kLockSpace).arg(kRecorderLock)) || !q.next()) {
        fail(QStringLiteral("recorder"), q.lastError().text());
        noteFailure();
        return false;
    }
    m_leads = q.value(0).toBool();
    return m_leads;
}

bool PgEventStore::listen()
{
    QSqlDriver *d = driver();
    if (!m_open || !d)
        return false;
    // The driver's list of subscriptions is checked first, so the channel is never subscribed
    // twice.
    if (d->subscribedToNotifications().contains(QLatin1String(kChannel)))
        return true;
    if (!d->subscribeToNotification(QLatin1String(kChannel)))
        return fail(QStringLiteral("listen"), d->lastError().text());
    return true;
}

bool PgEventStore::append(QList<Event> &events)
{
    // An empty batch succeeds without touching the database.
    if (events.isEmpty())
        return true;
    if (!m_open)
        return fail(QStringLiteral("write"), QStringLiteral("not connected"));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        fail(QStringLiteral("write"), db.lastError().text());
        noteFailure();
        return false;
    }
    const auto undo = [&db, this](const QString &why) {
        fail(QStringLiteral("write"), why);
        db.rollback();
        noteFailure();
        return false;
    };
    QSqlQuery lock(db);
    if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(kLockSpace).arg(kWriteLock)))
        return undo(lock.lastError().text());
    // The new state goes in where the database holds the old one or nothing yet.
    QSqlQuery state(db);
    // The upsert inserts a new key, and changes an existing row only if its value is still the
    // event's from. Example: the state is online and two workstations both record online to
    // offline; the first sets offline, the second finds offline rather than online, affects no row
    // and skips its event.
    state.prepare(QStringLiteral("INSERT INTO ksbcc_state AS s (address, kind, subject, value) VALUES (?, ?, ?, ?)"
                                 " ON CONFLICT (address, kind, subject) DO UPDATE SET value = EXCLUDED.value"
                                 " WHERE s.value = ?"));
    QSqlQuery insert(db);
    // A uid already present inserts nothing and returns no row; otherwise the id the database gave
    // comes back.
    insert.prepare(QStringLiteral("INSERT INTO ksbcc_events (uid, time, server, address, kind, subject, from_value,"
                                  " to_value, detail, severity, acknowledged, operator, acknowledged_by, acknowledged_at)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                  " ON CONFLICT (uid) DO NOTHING RETURNING id"));
    QList<Event> written;
    // Events are copied, so the caller's list is replaced only after commit, with just the rows
    // written and their ids.
    for (Event e : std::as_const(events)) {
        if (isFleetChange(e)) {
            // Binds follow the placeholders: address, kind, subject, the new value, then the
            // expected old value for the WHERE.
            state.addBindValue(notNull(e.address));
            state.addBindValue(kindName(e.kind));
            state.addBindValue(notNull(e.subject));
            state.addBindValue(notNull(e.to));
            state.addBindValue(notNull(e.from));
            if (!state.exec())
                return undo(state.lastError().text());
            if (state.numRowsAffected() < 1)
                continue; // recorded already, by whoever saw it first
        }
        insert.addBindValue(notNull(e.uid));
        insert.addBindValue(e.time.toMSecsSinceEpoch());
        insert.addBindValue(notNull(e.server));
        insert.addBindValue(notNull(e.address));
        insert.addBindValue(kindName(e.kind));
        insert.addBindValue(notNull(e.subject));
        insert.addBindValue(notNull(e.from));
        insert.addBindValue(notNull(e.to));
        insert.addBindValue(notNull(e.detail));
        insert.addBindValue(int(e.severity));
        insert.addBindValue(e.acknowledged);
        insert.addBindValue(notNull(e.operatorName));
        insert.addBindValue(notNull(e.acknowledgedBy));
        // An unset acknowledgement time is stored as NULL.
        insert.addBindValue(e.acknowledgedAt.isValid() ? QVariant(e.acknowledgedAt.toMSecsSinceEpoch()) : QVariant());
        if (!insert.exec())
            return undo(insert.lastError().text());
        if (!insert.next())
            continue; // this very event is there already
        e.id = insert.value(0).toLongLong();
        written.append(e);
    }
    // NOTIFY is sent inside the transaction, so listeners hear of the rows only once they are
    // committed, and not at all when nothing was written.
    if (!written.isEmpty()) {
        QSqlQuery notify(db);
        if (!notify.exec(QStringLiteral("NOTIFY ") + QLatin1String(kChannel) + QStringLiteral(", 'new'")))
            return undo(notify.lastError().text());
    }
    if (!db.commit())
        return undo(db.lastError().text());
    // On success the caller's list holds only the new events with their database ids; skipped and
    // duplicate ones are gone.
    events = written;
    return true;
}

bool PgEventStore::compareStates(const QList<Event> &states, QList<Event> *changed)
{
    if (!m_open)
        return fail(QStringLiteral("compare"), QStringLiteral("not connected"));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery known(db);
    known.prepare(QStringLiteral("SELECT value FROM ksbcc_state WHERE address = ? AND kind = ? AND subject = ?"));
    QSqlQuery start(db);
    // DO NOTHING lets a key inserted meanwhile by another workstation keep its value.
    start.prepare(QStringLiteral("INSERT INTO ksbcc_state (address, kind, subject, value) VALUES (?, ?, ?, ?)"
                                 " ON CONFLICT DO NOTHING"));
    // A known key with a different value is reported as a change from the database's value to the
    // reported one; an unknown key is stored as its start with no change. Example: the database
    // holds offline and the server reports online, so changed gets an event from offline to
    // online.
    for (const Event &state : states) {
        known.addBindValue(notNull(state.address));
        known.addBindValue(kindName(state.kind));
        known.addBindValue(notNull(state.subject));
        if (!known.exec()) {
            fail(QStringLiteral("compare"), known.lastError().text());
            noteFailure();
            return false;
        }
        if (known.next()) {
            const QString value = known.value(0).toString();
            known.finish();
            if (value != state.to) {
                Event e = state;
                e.from = value;
                changed->append(e);
            }
            continue;
        }
        known.finish();
        start.addBindValue(notNull(state.address));
        start.addBindValue(kindName(state.kind));
        start.addBindValue(notNull(state.subject));
        start.addBindValue(notNull(state.to));
        if (!start.exec()) {
            fail(QStringLiteral("compare"), start.lastError().text());
            noteFailure();
            return false;
        }
    }
    return true;
}

QList<Event> PgEventStore::after(qint64 id, int limit)
{
    if (!m_open) {
        fail(QStringLiteral("read"), QStringLiteral("not connected"));
        return {};
    }
    QList<Event> out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // Rows come in id order, so a caller can pass the last id it got to fetch the next batch of at
    // most limit.
    if (!q.exec(QStringLiteral("SELECT ") + eventColumns() + QStringLiteral(" FROM ksbcc_events WHERE id > %1 ORDER BY id LIMIT %2")
                    .arg(id).arg(limit))) {
        fail(QStringLiteral("read"), q.lastError().text());
        noteFailure();
        return out;
    }
    while (q.next())
        out.append(eventFromRow(q));
    return out;
}

qint64 PgEventStore::lastId()
{
    if (!m_open) {
        fail(QStringLiteral("read"), QStringLiteral("not connected"));
        return -1;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // COALESCE gives 0 for an empty table, so -1 only ever means failure.
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ksbcc_events")) || !q.next()) {
        fail(QStringLiteral("read"), q.lastError().text());
        noteFailure();
        return -1;
    }
    return q.value(0).toLongLong();
}

QList<qint64> PgEventStore::ids(const EventFilter &filter)
{
    if (!m_open) {
        fail(QStringLiteral("read"), QStringLiteral("not connected"));
        return {};
    }
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // eventWhere builds the WHERE clause and collects its values, which are then bound in the same
    // order.
    q.prepare(QStringLiteral("SELECT id FROM ksbcc_events") + eventWhere(filter, SqlDialect::Postgres, &values)
              + QStringLiteral(" ORDER BY id DESC"));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    QList<qint64> out;
    if (!m_open || !q.exec()) {
        fail(QStringLiteral("read"), m_open ? q.lastError().text() : QStringLiteral("not connected"));
        noteFailure();
        return out;
    }
    while (q.next())
        out.append(q.value(0).toLongLong());
    return out;
}

QList<Event> PgEventStore::byIds(const QList<qint64> &ids)
{
    QList<Event> out;
    // An empty list or a closed store asks nothing and records no error.
    if (ids.isEmpty() || !m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + eventColumns() + QStringLiteral(" FROM ksbcc_events WHERE id IN (") + eventIdList(ids)
                + u')')) {
        fail(QStringLiteral("read"), q.lastError().text());
        noteFailure();
        return out;
    }
    return eventsInIdOrder(q, ids);
}

QList<Event> PgEventStore::find(const EventFilter &filter, int limit)
{
    if (!m_open) {
        fail(QStringLiteral("read"), QStringLiteral("not connected"));
        return {};
    }
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // A negative limit becomes LIMIT ALL.
    q.prepare(QStringLiteral("SELECT ") + eventColumns() + QStringLiteral(" FROM ksbcc_events")
              + eventWhere(filter, SqlDialect::Postgres, &values) + QStringLiteral(" ORDER BY id DESC LIMIT ")
              + (limit < 0 ? QStringLiteral("ALL") : QString::number(limit)));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    QList<Event> out;
    if (!m_open || !q.exec()) {
        fail(QStringLiteral("read"), m_open ? q.lastError().text() : QStringLiteral("not connected"));
        noteFailure();
        return out;
    }
    while (q.next())
        out.append(eventFromRow(q));
    return out;
}

int PgEventStore::count(const EventFilter &filter)
{
    if (!m_open) {
        fail(QStringLiteral("read"), QStringLiteral("not connected"));
        return 0;
    }
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ksbcc_events") + eventWhere(filter, SqlDialect::Postgres, &values));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!m_open || !q.exec() || !q.next()) {
        fail(QStringLiteral("read"), m_open ? q.lastError().text() : QStringLiteral("not connected"));
        noteFailure();
        return 0;
    }
    return q.value(0).toInt();
}

bool PgEventStore::acknowledge(const QList<qint64> &ids)
{
    // Without a name or a time, acknowledged_by is stored empty and acknowledged_at NULL.
    return acknowledgeAs(ids, QString(), QDateTime());
}

bool PgEventStore::acknowledgeAs(const QList<qint64> &ids, const QString &by, const QDateTime &at)
{
    if (!m_open)
        return fail(QStringLiteral("acknowledge"), QStringLiteral("not connected"));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        fail(QStringLiteral("acknowledge"), db.lastError().text());
        noteFailure();
        return false;
    }
    QSqlQuery q(db);
    // NOT acknowledged leaves rows already acknowledged with their first acknowledger and time,
    // and RETURNING lists only the rows changed here.
    QString sql = QStringLiteral("UPDATE ksbcc_events SET acknowledged = true, acknowledged_by = ?, acknowledged_at = ?"
                                 " WHERE NOT acknowledged");
    // An empty id list acknowledges every open row.
    if (!ids.isEmpty())
        sql += QStringLiteral(" AND id IN (") + eventIdList(ids) + u')';
    q.prepare(sql + QStringLiteral(" RETURNING id"));
    q.addBindValue(notNull(by));
    q.addBindValue(at.isValid() ? QVariant(at.toMSecsSinceEpoch()) : QVariant());
    if (!q.exec()) {
        fail(QStringLiteral("acknowledge"), q.lastError().text());
        db.rollback();
        noteFailure();
        return false;
    }
    QList<qint64> done;
    while (q.next())
        done.append(q.value(0).toLongLong());
    if (!done.isEmpty()) {
        QString payload = QStringLiteral("ack ") + eventIdList(done);
        // When the id list makes the payload longer than kPayloadLimit, the bare "ack" is sent
        // instead and carries no ids.
        if (payload.size() > kPayloadLimit)
            payload = QStringLiteral("ack");
        QSqlQuery notify(db);
        // pg_notify takes the channel and payload as bound values, unlike a NOTIFY statement.
        notify.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
        notify.addBindValue(QLatin1String(kChannel));
        notify.addBindValue(payload);
        if (!notify.exec()) {
            fail(QStringLiteral("acknowledge"), notify.lastError().text());
            db.rollback();
            noteFailure();
            return false;
        }
    }
    if (!db.commit()) {
        fail(QStringLiteral("acknowledge"), db.lastError().text());
        db.rollback();
        noteFailure();
        return false;
    }
    return true;
}

int PgEventStore::removeBefore(const QDateTime &time)
{
    if (!m_open) {
        fail(QStringLiteral("read"), QStringLiteral("not connected"));
        return 0;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM ksbcc_events WHERE time < ?"));
    // Times are kept as milliseconds since 1970, UTC, so the cut-off is compared in the same unit.
    q.addBindValue(time.toMSecsSinceEpoch());
    if (!m_open || !q.exec()) {
        fail(QStringLiteral("remove"), q.lastError().text());
        noteFailure();
        return 0;
    }
    return q.numRowsAffected();
}

} // namespace ksbcc
