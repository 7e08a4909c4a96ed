/*
 * Queues recorded events and hands them, one batch per 200 ms timer run, to a JournalWriter on
 * m_thread, whose written signal comes back to onWritten. A failed open or write goes through
 * fallBack(), which layers what the failed file still holds under the memory store and moves the
 * waiting events into memory. reader() chooses the store to read from according to that state.
 */
#include "events/EventJournal.h"

#include "events/JournalWriter.h"
#include "events/LayeredEventStore.h"
#include "events/MemoryEventStore.h"
#include "events/PgEventStore.h"
#include "events/SqliteEventStore.h"
#include "support/Logging.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/Translate.h"

namespace ksbcc {

EventJournal::EventJournal(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_memory(std::make_unique<MemoryEventStore>())
{
    // Lets the writer's written signal carry event lists through a queued connection across
    // threads.
    qRegisterMetaType<QList<ksbcc::Event>>();
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &EventJournal::writeBatch);
    m_inMemory = true; // until open() succeeds
}

EventJournal::~EventJournal()
{
    // Writes what waits first; the writer is then deleted on its own thread, where it lives,
    // before that thread stops.
    flush();
    if (m_writer) {
        QMetaObject::invokeMethod(m_writer, [this] { delete m_writer; }, Qt::BlockingQueuedConnection);
        m_writer = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

QString EventJournal::defaultPath()
{
    return userDataFolder() + QStringLiteral("events.sqlite");
}

int EventJournal::retentionDaysFromSettings()
{
    bool ok = false;
    // "abc" or "-5" give 90; "0" gives 0, which keeps everything.
    const int days = readSetting(QStringLiteral("JournalDays")).trimmed().toInt(&ok);
    return ok && days >= 0 ? days : kDefaultRetentionDays;
}

bool EventJournal::open(int retentionDays)
{
    // A failed shared open has already stopped the thread, so the local file below starts it
    // afresh.
    if (m_where.shared && openShared(retentionDays))
        return true;
    if (m_path.isEmpty())
        return false;
    m_thread.setObjectName(QStringLiteral("journal"));
    m_thread.start();
    m_writer = new JournalWriter(m_path);
    m_writer->moveToThread(&m_thread);
    connect(m_writer, &JournalWriter::written, this, &EventJournal::onWritten);
    bool ok = false;
    QString error;
    QMetaObject::invokeMethod(
        m_writer, [this, retentionDays, &ok, &error] { ok = m_writer->open(retentionDays, &error); },
        Qt::BlockingQueuedConnection);
    if (ok) {
        // A second, read-only connection lets reads run on this thread beside the writer.
        auto reader = std::make_unique<SqliteEventStore>(m_path, SqliteEventStore::Mode::ReadOnly);
        if (reader->open()) {
            m_reader = std::move(reader);
            m_inMemory = false;
            return true;
        }
        error = reader->lastError();
    }
    fallBack(error);
    return false;
}

EventStore &EventJournal::reader()
{
    if (m_sharedReader)
        return *m_sharedReader;
    if (m_layered)
        return *m_layered;
    if (m_inMemory)
        return *m_memory;
    return *m_reader;
}

void EventJournal::record(const QList<Event> &events)
{
    if (events.isEmpty())
        return;
    // The uid is set only when empty, so a batch recorded again after a failure keeps its uids.
    QList<Event> stamped = events;
    for (Event &e : stamped) {
        if (e.uid.isEmpty())
            e.uid = newEventUid();
    }
    if (m_inMemory) {
        QList<Event> kept = stamped;
        m_memory->append(kept);
        emit stored(kept);
        return;
    }
    m_waiting.append(stamped);
    // The timer is not restarted while it runs, so a steady stream is still written every 200 ms.
    if (!m_batch.isActive())
        m_batch.start();
}

void EventJournal::writeBatch()
{
    if (m_waiting.isEmpty() || !m_writer)
        return;
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, events = std::exchange(m_waiting, {})] {
        writer->write(events);
    });
}

void EventJournal::onWritten(const QList<Event> &events, bool ok, const QString &error)
{
    if (ok) {
        emit stored(events);
        return;
    }
    // fallBack has switched to memory, so this record() keeps the failed batch in memory.
    fallBack(error);
    record(events);
}

void EventJournal::fallBack(const QString &why)
{
    // Only the first failure is handled; the constructor's memory state has no warning, so a
    // failed open still passes.
    if (m_inMemory && !m_warning.isEmpty())
        return;
    m_inMemory = true;
    // What the journal had stays in sight (it is still read, as long as it can be), under the
    // events kept from now on.
    if (m_reader) {
        const QList<Event> newest = m_reader->find(EventFilter(), 1);
        if (!newest.isEmpty()) {
            // Memory ids go on after the newest stored one, e.g. 4121 after 4120, so no id appears
            // twice.
            m_memory->setFirstId(newest.constFirst().id + 1);
            m_layered = std::make_unique<LayeredEventStore>(std::move(m_reader), *m_memory, newest.constFirst().id + 1);
        }
    }
    m_reader.reset();
    m_warning = Translate(QStringLiteral("The event journal cannot be used; events are kept in memory until the program ends:"))
        + u' ' + why;
    qCWarning(lcFiles).noquote() << m_warning;
    // Whatever waits for the writer stays here now.
    if (!m_waiting.isEmpty()) {
        // The queued events would otherwise go to the failed writer; record() now keeps them.
        m_batch.stop();
        record(std::exchange(m_waiting, {}));
    }
    emit warningRaised(m_warning);
}

void EventJournal::acknowledge(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    if (m_layered)
        m_layered->acknowledge(ids);
    else
        m_memory->acknowledge(ids);
    if (!m_inMemory && m_writer)
        QMetaObject::invokeMethod(m_writer, [writer = m_writer, ids, by = localOperator(), at = QDateTime::currentDateTimeUtc()] {
            writer->acknowledge(ids, by, at);
        });
    emit acknowledged(ids);
}

void EventJournal::acknowledgeAll()
{
    // An empty list means every alarm, down to the writer and the acknowledged signal.
    if (m_layered)
        m_layered->acknowledge({});
    else
        m_memory->acknowledge({});
    if (!m_inMemory && m_writer)
        QMetaObject::invokeMethod(m_writer, [writer = m_writer, by = localOperator(), at = QDateTime::currentDateTimeUtc()] {
            writer->acknowledge({}, by, at);
        });
    emit acknowledged({});
}

void EventJournal::flush()
{
    m_batch.stop();
    if (m_inMemory || !m_writer)
        return;
    if (!m_waiting.isEmpty()) {
        QList<Event> events = std::exchange(m_waiting, {});
        // Blocking, so the events are written when flush() returns, after anything queued to the
        // writer earlier.
        QMetaObject::invokeMethod(m_writer, [writer = m_writer, events] { writer->write(events); },
                                  Qt::BlockingQueuedConnection);
    } else {
        // Earlier batches and acknowledgements are done once this has run.
        QMetaObject::invokeMethod(m_writer, [] {}, Qt::BlockingQueuedConnection);
    }
}

} // namespace ksbcc
