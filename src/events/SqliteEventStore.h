#pragma once

#include "events/EventStore.h"


namespace ksbcc {

// The journal in an SQLite file: readable by its owner only, write-ahead log, schema version in
// user_version, brought up to date when opened for writing. Use from the thread that opened it.
class SqliteEventStore : public EventStore
{
public:
    static constexpr int kSchemaVersion = 2;
    enum class Mode { ReadWrite, ReadOnly };

    SqliteEventStore(const QString &path, Mode mode);
    ~SqliteEventStore() override;
    SqliteEventStore(const SqliteEventStore &) = delete;
    SqliteEventStore &operator=(const SqliteEventStore &) = delete;

    // ReadWrite creates the file (and its folder) when missing. False with lastError() when the
    // file cannot be used: not a database, locked, read-only, made by a newer program.
    bool open();
    QString path() const { return m_path; }

    bool append(QList<Event> &events) override;
    QList<qint64> ids(const EventFilter &filter) override;
    QList<Event> byIds(const QList<qint64> &ids) override;
    QList<Event> find(const EventFilter &filter, int limit = -1) override;
    int count(const EventFilter &filter) override;
    bool acknowledge(const QList<qint64> &ids) override;
    bool acknowledgeAs(const QList<qint64> &ids, const QString &by, const QDateTime &at) override;
    int removeBefore(const QDateTime &time) override;
    QString lastError() const override { return m_error; }

    // Events kept here for a shared journal that cannot be reached: stored marked unsent, read
    // back oldest first, and unmarked once the shared journal has them.
    bool keepUnsent(QList<Event> &events);
    QList<Event> unsent(int limit);
    bool markSent(const QList<qint64> &ids);

private:
    bool insert(QList<Event> &events, bool unsent);
    bool migrate();
    QString columns() const;
    bool exec(const QString &sql);
    bool fail(const QString &what, const QString &why);

    QString m_path;
    Mode m_mode;
    QString m_connection; // this store's own connection of Qt SQL
    bool m_opened = false;
    int m_version = 0; // the file's schema
    QString m_error;
};

} // namespace ksbcc
