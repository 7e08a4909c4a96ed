#pragma once

#include "events/Event.h"

#include <QObject>

#include <memory>

namespace ksbcc {

class SqliteEventStore;

// The journal's writing side, living on the journal's own thread with its own connection: the
// SQLite file here; SharedJournalWriter for a shared database.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    explicit JournalWriter(const QString &path);
    ~JournalWriter() override;

    // Called on the writer's thread.
    virtual bool open(int retentionDays, QString *error);
    virtual void write(QList<ksbcc::Event> events);
    // Marks alarms acknowledged by `by` ("user@host") at `at`; an empty list marks every one.
    virtual void acknowledge(const QList<qint64> &ids, const QString &by, const QDateTime &at);
    // Once a health round: a shared journal reconnects, sends what it kept, tries to record.
    virtual void tick() {}
    // Servers' first states (see LiveState::baselineSeen): a shared journal's recorder records
    // what changed since the database last knew them.
    virtual void compareStates(const QList<ksbcc::Event> &states) { Q_UNUSED(states); }

signals:
    void written(const QList<ksbcc::Event> &events, bool ok, const QString &error);

protected:
    QString m_path;
    std::unique_ptr<SqliteEventStore> m_store;
};

} // namespace ksbcc
