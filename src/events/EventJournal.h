#pragma once

#include "events/Event.h"
#include "events/EventStore.h"
#include "events/JournalLocation.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

namespace ksbcc {

class JournalWriter;
class LayeredEventStore;
class MemoryEventStore;
class PgEventStore;

// The event journal as the program sees it: events recorded here are written in batches, one
// transaction each, on a thread of their own; reader() reads on the caller's thread. A journal
// that cannot be opened or written (damaged, locked, read-only, a full disk) leaves the program
// working: from then on events are kept in memory and warning() says why. A journal that fails
// while the program runs is still read for the events it had, under those kept since.
class EventJournal : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultRetentionDays = 90;
    static constexpr int kBatchMs = 200;

    // `path` "": in memory from the start.
    explicit EventJournal(const QString &path, QObject *parent = nullptr);
    ~EventJournal() override;

    // The journal's place: events.sqlite in the per-user data folder.
    static QString defaultPath();
    // Days events are kept, from the setting "JournalDays" (missing or wrong: the default).
    static int retentionDaysFromSettings();

    // Opens the file (on the writer's thread, waiting for it) and removes events older than
    // `retentionDays` (0 keeps everything). False when the events are kept in memory instead.
    bool open(int retentionDays = kDefaultRetentionDays);
    // Before open(): the journal is the PostgreSQL database the control room shares. The local
    // file keeps what cannot be sent; events of the others arrive with stored(), their
    // acknowledgements with acknowledged(), both as the database tells of them.
    void setShared(const JournalLocation &where);
    bool isShared() const { return m_where.shared; }
    // Once a health round: reconnects a shared journal that was lost, sends what it kept, and
    // tries to become the one that records the fleet's changes.
    void tick();
    // Servers' first states (LiveState::baselineSeen): in a shared journal, the recorder records
    // what changed while nobody watched.
    void compareStates(const QList<ksbcc::Event> &states);
    bool online() const { return m_online; }
    bool recorder() const { return m_recorder; }
    // Stores the events with the next batch (their ids come with stored()).
    void record(const QList<Event> &events);
    void acknowledge(const QList<qint64> &ids);
    void acknowledgeAll();
    // Writes what waits now and returns once it is written (before the program ends).
    void flush();

    bool inMemory() const { return m_inMemory; }
    QString warning() const { return m_warning; }
    EventStore &reader();

signals:
    // These events, with their ids, can be read now.
    void stored(const QList<ksbcc::Event> &events);
    void acknowledged(const QList<qint64> &ids); // empty: every alarm
    // The journal fell back to memory: why.
    void warningRaised(const QString &warning);
    // A shared journal was lost or is back, or this workstation started or stopped recording.
    void sharedStateChanged(bool online, bool recorder, const QString &why);
    // Read everything again: the shared journal changed in more ways than can be told.
    void changedElsewhere();

private:
    void writeBatch();
    void onWritten(const QList<Event> &events, bool ok, const QString &error);
    void fallBack(const QString &why);
    // The shared journal's side, in EventJournalShared.cpp.
    bool openShared(int retentionDays);
    bool openSharedReader();
    void onSharedState(bool online, bool recorder, const QString &why);
    void onNotification(const QString &name, const QVariant &payload);
    void fetchNew();

    QString m_path;
    QThread m_thread;
    JournalWriter *m_writer = nullptr;
    std::unique_ptr<EventStore> m_reader;
    std::unique_ptr<MemoryEventStore> m_memory;
    std::unique_ptr<LayeredEventStore> m_layered; // the failed journal and the memory, once it failed
    QList<Event> m_waiting;
    QTimer m_batch;
    bool m_inMemory = false;
    QString m_warning;
    JournalLocation m_where;
    std::unique_ptr<PgEventStore> m_sharedReader;
    qint64 m_lastSeen = 0; // the newest id of the shared journal handed on with stored()
    bool m_readerOpened = false;
    bool m_online = false;
    bool m_recorder = false;
};

} // namespace ksbcc
