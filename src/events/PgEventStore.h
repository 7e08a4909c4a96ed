#pragma once

#include "events/EventStore.h"
#include "events/JournalLocation.h"

class QSqlDriver;

namespace ksbcc {

// The journal in a PostgreSQL database the workstations of a control room share (Qt's QPSQL
// driver, libpq underneath: the password comes from ~/.pgpass, PGPASSWORD or a service file).
// Besides the events it keeps each server's last known state, so that a change is written once
// however many workstations saw it, and it elects the one workstation that records the fleet's
// changes through a session-level advisory lock. Use from the thread that opened it.
class PgEventStore : public EventStore
{
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char *kChannel = "ksbcc_journal";
    enum class Mode { Write, Read };

    PgEventStore(const JournalLocation &where, Mode mode);
    ~PgEventStore() override;
    PgEventStore(const PgEventStore &) = delete;
    PgEventStore &operator=(const PgEventStore &) = delete;

    // Connects; Write makes or migrates the schema. False with lastError() when the database
    // cannot be reached or was made by a newer program (then `newer` is set and nothing altered).
    bool open(bool *newer = nullptr);
    bool isOpen() const { return m_open; }
    // A statement failed since the last check(): the connection may be gone.
    bool suspect() const { return m_suspect; }
    void close();
    // Whether the connection still answers; closes it when not (after a failed statement, the
    // connection is closed here, not while a query holds it).
    bool check();

    // Tries for the recorder's lock (it stays with this connection until it ends); true while held.
    bool tryLead();
    bool leads() const { return m_leads; }

    // Stores the events once each (an event whose id is already there is left out); a change of
    // the fleet only where the database still holds its old state, with the new state in the
    // same transaction. `events` keeps those written, with their ids. Others are told.
    bool append(QList<Event> &events) override;
    // Servers' states as a workstation first saw them (events from "" to the value): a state the
    // database does not know yet is kept as the starting point; one it knows otherwise comes back
    // in `changed` as the event from the known value (nothing is written for those here).
    bool compareStates(const QList<Event> &states, QList<Event> *changed);
    // The events after `id`, oldest first.
    QList<Event> after(qint64 id, int limit = 10000);
    qint64 lastId();
    // Notifications of new and acknowledged events reach driver()'s notification signal.
    bool listen();
    QSqlDriver *driver() const;

    QList<qint64> ids(const EventFilter &filter) override;
    QList<Event> byIds(const QList<qint64> &ids) override;
    QList<Event> find(const EventFilter &filter, int limit = -1) override;
    int count(const EventFilter &filter) override;
    bool acknowledge(const QList<qint64> &ids) override;
    bool acknowledgeAs(const QList<qint64> &ids, const QString &by, const QDateTime &at) override;
    int removeBefore(const QDateTime &time) override;
    QString lastError() const override { return m_error; }

private:
    bool migrate(bool *newer);
    bool exec(const QString &sql);
    bool fail(const QString &what, const QString &why);
    // After a failed statement: drops a connection that no longer answers.
    void noteFailure();

    JournalLocation m_where;
    Mode m_mode;
    QString m_connection;
    bool m_open = false;
    bool m_leads = false;
    bool m_suspect = false; // a statement failed: the connection may be gone
    QString m_error;
};

// Whether the event is a change of the fleet that one recorder writes (not a command or a
// picture of this workstation).
bool isFleetChange(const Event &e);

} // namespace ksbcc
