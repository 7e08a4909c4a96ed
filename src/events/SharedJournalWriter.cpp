/*
 * Writes this workstation's events to the shared database and keeps whatever it cannot take in the
 * local journal, or in memory, resending those first so order holds. Fleet changes are written
 * only while this workstation holds the recorder's lock. Otherwise they are held, merged to one
 * per kind, address and subject, and appended when tick() wins the lock. tick() also reconnects
 * and drains kept events and queued acknowledgements. report() emits stateChanged whenever online
 * or recorder status changes.
 */
#include "events/SharedJournalWriter.h"

#include "events/EventSeverities.h"
#include "events/PgEventStore.h"
#include "events/SqliteEventStore.h"
#include "support/Logging.h"

namespace ksbcc {

namespace {

// At most this many kept events are read and sent in one append.
constexpr int kKeptBatch = 500;

bool sameThing(const Event &a, const Event &b)
{
    return a.kind == b.kind && a.address == b.address && a.subject == b.subject;
}

} // namespace

SharedJournalWriter::SharedJournalWriter(const QString &localPath, const JournalLocation &where)
    : JournalWriter(localPath), m_where(where), m_shared(std::make_unique<PgEventStore>(where, PgEventStore::Mode::Write))
{
}

SharedJournalWriter::~SharedJournalWriter() = default;

bool SharedJournalWriter::open(int retentionDays, QString *error)
{
    m_retentionDays = retentionDays;
    // The local journal keeps what the database cannot take now; without it, memory does.
    QString localError;
    if (!JournalWriter::open(retentionDays, &localError))
        qCWarning(lcFiles).noquote() << "journal: the local journal cannot keep unsent events:" << localError;
    m_hasKept = m_store && !m_store->unsent(1).isEmpty();
    bool newer = false;
    // Only a schema made by a newer program stops opening; an unreachable database leaves the
    // writer offline, and tick() retries it.
    if (!m_shared->open(&newer) && newer) {
        *error = m_shared->lastError();
        return false;
    }
    if (!m_shared->isOpen())
        qCWarning(lcFiles).noquote() << "journal: offline:" << m_shared->lastError();
    tick();
    return true;
}

void SharedJournalWriter::write(QList<Event> events)
{
    if (events.isEmpty())
        return;
    // Whatever was kept goes first, so the database gets the events in their order.
    if (!m_shared->isOpen() || (m_hasKept && !sendKept())) {
        // While offline, or while older kept events cannot go, new ones are kept behind them.
        keep(events);
        report();
        return;
    }
    QList<Event> now;
    QList<Event> changes;
    for (const Event &e : std::as_const(events))
        (isFleetChange(e) && !m_shared->leads() ? changes : now).append(e);
    hold(changes);
    // append leaves only what it wrote in its list, so a copy is passed and `now` stays whole for
    // keep() on failure.
    QList<Event> written = now;
    if (!m_shared->append(written)) {
        qCWarning(lcFiles).noquote() << "journal: not written:" << m_shared->lastError();
        keep(now);
        m_shared->check();
    }
    report();
}

void SharedJournalWriter::hold(const QList<Event> &changes)
{
    for (const Event &e : changes) {
        const auto it = std::find_if(m_held.begin(), m_held.end(), [&e](const Event &h) { return sameThing(h, e); });
        if (it == m_held.end()) {
            m_held.append(e);
            continue;
        }
        // One per thing: from what it was first to what it is now; a change that came and went
        // is no change.
        Event merged = e;
        merged.from = it->from;
        m_held.erase(it);
        if (merged.from != merged.to)
            m_held.append(merged);
    }
}

void SharedJournalWriter::keep(QList<Event> events)
{
    m_hasKept = true;
    // Once anything is in memory, later events go there too, so none are sent ahead of it.
    if (m_store && m_keptInMemory.isEmpty()) {
        QList<Event> copy = events;
        if (m_store->keepUnsent(copy))
            return;
        qCWarning(lcFiles).noquote() << "journal: cannot keep unsent events in the local journal:" << m_store->lastError();
    }
    m_keptInMemory.append(events);
}

bool SharedJournalWriter::sendKept()
{
    while (m_store) {
        const QList<Event> batch = m_store->unsent(kKeptBatch);
        if (batch.isEmpty())
            break;
        QList<qint64> localIds;
        QList<Event> events;
        for (Event e : batch) {
            localIds.append(e.id);
            // Local ids are cleared for the append and remembered to mark the batch sent
            // afterwards.
            e.id = 0;
            events.append(e);
        }
        if (!m_shared->append(events)) {
            m_shared->check();
            return false;
        }
        // Sent twice after a failure here is still stored once: the database knows the ids.
        if (!m_store->markSent(localIds))
            break;
    }
    if (!m_keptInMemory.isEmpty()) {
        QList<Event> events = m_keptInMemory;
        if (!m_shared->append(events))
            return false;
        m_keptInMemory.clear();
    }
    m_hasKept = false;
    return true;
}

void SharedJournalWriter::compareStates(const QList<Event> &states)
{
    // Only the recorder, and only with what it sees now: an old first state compared later
    // would undo what another recorded meanwhile.
    if (!m_shared->leads())
        return;
    QList<Event> changed;
    if (!m_shared->compareStates(states, &changed)) {
        m_shared->check();
        report();
        return;
    }
    const EventSeverities severities = EventSeverities::fromSettings();
    QList<Event> events;
    for (Event e : std::as_const(changed)) {
        // Each event's severity comes from the settings; Ignore events are dropped, and the rest
        // get fresh uids.
        severities.stamp(e);
        if (e.severity == Severity::Ignore)
            continue;
        e.uid = newEventUid();
        events.append(e);
    }
    if (!events.isEmpty()) {
        qCInfo(lcFiles) << "journal:" << events.size() << "changes since the journal last knew these servers";
        write(events);
    }
}

void SharedJournalWriter::acknowledge(const QList<qint64> &ids, const QString &by, const QDateTime &at)
{
    // Queued first, so an acknowledgement made offline is sent in order by a later tick().
    m_acknowledgements.append({ids, by, at});
    if (m_shared->isOpen())
        sendAcknowledgements();
    report();
}

bool SharedJournalWriter::sendAcknowledgements()
{
    while (!m_acknowledgements.isEmpty()) {
        const Acknowledgement &a = m_acknowledgements.constFirst();
        if (!m_shared->acknowledgeAs(a.ids, a.by, a.at)) {
            m_shared->check();
            return false;
        }
        m_acknowledgements.removeFirst();
    }
    return true;
}

void SharedJournalWriter::tick()
{
    // Opens when closed, otherwise checks; either failing leaves the work for the next tick.
    if (!m_shared->isOpen() ? !m_shared->open() : !m_shared->check()) {
        report();
        return;
    }
    if (m_hasKept)
        sendKept();
    sendAcknowledgements();
    const bool wasRecorder = m_shared->leads();
    // Held changes and retention cleanup run only on the tick that gains the lock.
    if (m_shared->tryLead() && !wasRecorder) {
        qCInfo(lcFiles) << "journal: this workstation records the fleet's changes now";
        // What changed while another recorded: the database takes what it has not seen.
        QList<Event> held = std::exchange(m_held, {});
        QList<Event> written = held;
        if (!m_shared->append(written))
            keep(held);
        // Example: 30 days removes events older than now minus 30 days; zero or less keeps all.
        if (m_retentionDays > 0)
            m_shared->removeBefore(QDateTime::currentDateTimeUtc().addDays(-m_retentionDays));
    }
    report();
}

bool SharedJournalWriter::online() const
{
    return m_shared->isOpen();
}

void SharedJournalWriter::report()
{
    const bool online = m_shared->isOpen();
    const bool recorder = m_shared->leads();
    if (m_reported && online == m_reportedOnline && recorder == m_reportedRecorder)
        return;
    m_reported = true;
    m_reportedOnline = online;
    m_reportedRecorder = recorder;
    emit stateChanged(online, recorder, online ? QString() : m_shared->lastError());
}

} // namespace ksbcc
