/*
 * Turns query outcomes and status replies into server facts, events and branch updates. noteReply
 * queues a job under the lock and starts drain() on a one-thread pool, which parses each reply and
 * compares it with the worker's last facts for that server; results wait under the lock until one
 * queued takeEvents call on the owner's thread hands them out as signals. noteQueryEnded and
 * keepOnly run on the caller's thread, which alone uses m_online. m_draining keeps to one drain
 * task at a time, and m_noticed to one pending takeEvents call.
 */
#include "events/LiveState.h"

#include "servers/ServerRecord.h"

#include <QSet>

namespace ksbcc {

QString eventServerText(const QString &name, const QString &address)
{
    return name.isEmpty() ? address : name;
}

LiveState::LiveState(QObject *parent)
    : QObject(parent)
{
    // One worker thread, fed from a first-in-first-out queue, compares the replies in the order
    // they arrived.
    m_pool.setMaxThreadCount(1);
}

LiveState::~LiveState()
{
    {
        QMutexLocker locker(&m_lock);
        // Dropping the queued jobs makes a running drain() return at its next turn; waitForDone
        // then keeps the object alive until it has.
        m_jobs.clear();
    }
    m_pool.waitForDone(); // the task reads this object's members
}

void LiveState::noteReply(const QString &key, const StatusReport &lookup, const HttpResponse &reply, bool toTree)
{
    QMutexLocker locker(&m_lock);
    m_forgotten.remove(key);
    m_jobs.push_back({key, lookup, reply, QDateTime::currentDateTimeUtc(), toTree});
    // A drain already running picks this job up in its loop, so no second task is started.
    if (!m_draining) {
        m_draining = true;
        m_pool.start([this] { drain(); });
    }
}

void LiveState::noteQueryEnded(const QString &key, const NoAnswerReason &reason)
{
    const bool online = reason.isNone();
    const auto known = m_online.constFind(key);
    const bool first = known == m_online.constEnd();
    // Only a change of online state makes an event; a repeat of the last known state returns here.
    if (!first && *known == online)
        return;
    m_online.insert(key, online);
    Event e;
    e.time = QDateTime::currentDateTimeUtc();
    const ServerRecord record = decodeServerKey(key);
    e.address = record.address;
    e.user = record.user;
    {
        QMutexLocker locker(&m_lock);
        e.server = eventServerText(m_names.value(key), e.address);
    }
    e.kind = EventKind::Server;
    // From is empty for the first state; otherwise it is the opposite of the new state, since only
    // a change gets this far.
    e.from = first ? QString() : online ? value::offline() : value::online();
    e.to = online ? value::online() : value::offline();
    if (!online)
        e.detail = reason.text();
    // The first is the baseline: no event here, but a shared journal compares it.
    if (first)
        emit baselineSeen({e});
    else
        emit eventsHappened({e});
}

void LiveState::keepOnly(const std::function<bool(const QString &key)> &kept)
{
    QSet<QString> gone;
    for (auto it = m_online.cbegin(); it != m_online.cend(); ++it) {
        if (!kept(it.key()))
            gone.insert(it.key());
    }
    // m_online belongs to this thread and is read without the lock; m_names is written by the
    // worker and needs it.
    QMutexLocker locker(&m_lock);
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (!kept(it.key()))
            gone.insert(it.key());
    }
    for (const QString &key : std::as_const(gone)) {
        m_online.remove(key);
        m_names.remove(key);
    }
    // The worker drops their facts when it next runs.
    m_forgotten.unite(gone);
    // Forgetting alone also starts a drain, so the facts of removed servers are dropped even when
    // no reply is queued.
    if (!m_forgotten.isEmpty() && !m_draining) {
        m_draining = true;
        m_pool.start([this] { drain(); });
    }
}

void LiveState::drain()
{
    for (;;) {
        QMutexLocker locker(&m_lock);
        // Forgotten keys are dropped under the lock on every turn, before the next job is taken.
        for (const QString &key : std::as_const(m_forgotten))
            m_facts.remove(key);
        m_forgotten.clear();
        if (m_jobs.empty()) {
            m_draining = false;
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Parsing and comparing run without the lock, so noteReply is not held up meanwhile;
        // m_facts is touched only by this worker.
        locker.unlock();

        // A fresh report with only the look-up's fields: parsing adds to what it finds.
        StatusReport report;
        report.lookedUpAddress = job.lookup.lookedUpAddress;
        report.lookedUp = job.lookup.lookedUp;
        report.host = job.lookup.host;
        report.port = job.lookup.port;
        parseStatusReply(report, 200, job.reply.headerBlock, job.reply.text(), ParseAll);
        Update u;
        u.key = job.key;
        u.facts = factsOf(report);
        const auto known = m_facts.find(job.key);
        if (known == m_facts.end()) {
            u.first = true;
            m_facts.insert(job.key, u.facts);
        } else {
            // Only a change beyond the clock counts as shown; a clock-only change just updates the
            // stored clock and makes no update.
            u.shownChanged = !known->sameShown(u.facts);
            if (u.shownChanged) {
                u.changes = compareFacts(*known, u.facts);
                u.before = std::exchange(*known, u.facts);
                // A branch is built only when updates are kept and this answer is for the tree;
                // for a refresh (toTree false) it stays empty.
                if (m_keepUpdates && job.toTree)
                    u.branch = buildServerBranch(job.key, report);
            } else {
                known->clock = u.facts.clock;
            }
        }
        const QList<Event> events = eventsOf(u, job.time);
        QList<Event> baseline;
        // A first report makes no events, as there is nothing to compare with; instead every fact
        // is compared with empty facts and sent as a baseline, and a from equal to value::absent()
        // is cleared so baselines read as from empty.
        if (u.first) {
            Update fromNothing = u;
            fromNothing.changes = compareFacts(ServerFacts(), u.facts);
            baseline = eventsOf(fromNothing, job.time);
            for (Event &e : baseline) {
                if (e.from == value::absent())
                    e.from.clear();
            }
        }

        locker.relock();
        m_baselines.append(baseline);
        if (u.first || u.shownChanged)
            m_names.insert(u.key, u.facts.name);
        if (m_keepUpdates) {
            m_clocks.insert(job.key, clockText(u.facts.clock));
            if (u.first || u.shownChanged)
                m_updates.append(std::move(u));
        }
        m_events.append(events);
        const bool notice = !m_noticed;
        m_noticed = true;
        locker.unlock();
        // One notice for a run of answers: the owner's thread takes them all at once.
        if (notice)
            QMetaObject::invokeMethod(this, &LiveState::takeEvents, Qt::QueuedConnection);
    }
}

QList<Event> LiveState::eventsOf(const Update &u, const QDateTime &time) const
{
    QList<Event> out;
    const ServerRecord record = decodeServerKey(u.key);
    const QString &address = record.address;
    for (const FactChange &c : u.changes) {
        if (!c.isEvent())
            continue;
        Event e;
        e.time = time;
        e.address = address;
        e.user = record.user;
        // A new name is already the server's name.
        e.server = eventServerText(u.facts.name, address);
        e.kind = c.kind;
        e.subject = c.subject;
        e.from = c.from;
        e.to = c.to;
        out.append(e);
    }
    return out;
}

void LiveState::takeEvents()
{
    QList<Event> events;
    QList<Event> baselines;
    {
        QMutexLocker locker(&m_lock);
        m_noticed = false;
        events = std::exchange(m_events, {});
        baselines = std::exchange(m_baselines, {});
    }
    // Baselines are emitted before the updates and events of the same run.
    if (!baselines.isEmpty())
        emit baselineSeen(baselines);
    // Emitted on every call, even without events, since clocks or updates may be waiting.
    emit updatesReady();
    if (!events.isEmpty())
        emit eventsHappened(events);
}

bool LiveState::isIdle() const
{
    QMutexLocker locker(&m_lock);
    // Also false while a takeEvents call is posted but not yet run, so a caller that waits for
    // idle has seen every signal.
    return m_jobs.empty() && !m_draining && !m_noticed;
}

QList<LiveState::Update> LiveState::takeUpdates()
{
    QMutexLocker locker(&m_lock);
    return std::exchange(m_updates, {});
}

QHash<QString, QString> LiveState::takeClocks()
{
    QMutexLocker locker(&m_lock);
    return std::exchange(m_clocks, {});
}

} // namespace ksbcc
