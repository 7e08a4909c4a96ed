#pragma once

#include "events/Event.h"
#include "events/FactChanges.h"
#include "events/ServerFacts.h"
#include "fleet/ServerBranch.h"
#include "protocol/HttpTypes.h"
#include "protocol/NoAnswerReason.h"
#include "protocol/StatusReport.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <deque>
#include <functional>

namespace ksbcc {

// The live state of every server, from the answers of health checks and refreshes: each reply is
// parsed and compared with the server's last one on a worker thread, and only what changed comes
// back, so an unchanged server costs the caller's thread nothing. The first state and report of
// a server is its baseline: no event. Events name the server by address and node text only.
class LiveState : public QObject
{
    Q_OBJECT
public:
    // What one answer changed on a server's branch.
    struct Update {
        QString key;              // the server's node key
        ServerFacts before;       // what the branch showed
        ServerFacts facts;        // what it shows now
        QList<FactChange> changes;
        bool shownChanged = false; // more than the clock
        bool first = false;       // the server's first report: nothing to compare with
        ServerBranch branch;      // what the branch should be; empty when the tree is not to follow
    };

    explicit LiveState(QObject *parent = nullptr);
    ~LiveState() override;

    // A status 200 reply of the server `key`; `lookup` holds what an address look-up found.
    // `toTree` false: the caller builds the branch itself (a refresh), only events come of it.
    void noteReply(const QString &key, const StatusReport &lookup, const HttpResponse &reply, bool toTree = true);
    // How a query of the server ended: answered (reason none) or not, and why.
    void noteQueryEnded(const QString &key, const NoAnswerReason &reason);
    // Off: only events come out (a caller with no branch to keep up to date).
    void setKeepUpdates(bool keep) { m_keepUpdates = keep; }
    // Forgets the servers `kept` says no to (those no longer in the list).
    void keepOnly(const std::function<bool(const QString &key)> &kept);

    // Updates since the last call, in the order of the answers.
    QList<Update> takeUpdates();
    // Every server whose clock moved since the last call, with its clock line's text.
    QHash<QString, QString> takeClocks();
    // No answer waits to be compared, and every comparison's outcome has been told.
    bool isIdle() const;
    // Whether the server answered its last query; false for one never heard of.
    bool isOnline(const QString &key) const { return m_online.value(key, false); }

signals:
    // Updates or clocks are waiting; emitted in the thread the object lives in.
    void updatesReady();
    // Events in the order they happened (severity not yet given).
    void eventsHappened(const QList<ksbcc::Event> &events);
    // A server's first state, no event for this program: each thing it reports as an event from
    // "" to its value, for a shared journal to compare with what it knew before.
    void baselineSeen(const QList<ksbcc::Event> &states);

private:
    struct Job {
        QString key;
        StatusReport lookup;
        HttpResponse reply;
        QDateTime time;
        bool toTree;
    };
    void drain();
    void takeEvents();
    QList<Event> eventsOf(const Update &u, const QDateTime &time) const;

    QThreadPool m_pool;
    mutable QMutex m_lock; // guards the queue and what waits to be taken
    std::deque<Job> m_jobs;
    QList<Update> m_updates;
    QList<Event> m_events;
    QList<Event> m_baselines;
    QHash<QString, QString> m_clocks;
    QSet<QString> m_forgotten;
    bool m_draining = false;
    bool m_noticed = false;
    bool m_keepUpdates = true;
    QHash<QString, QString> m_names; // the last system name each server reported
    // The worker's own: every server's last facts.
    QHash<QString, ServerFacts> m_facts;
    // The caller's thread's own.
    QHash<QString, bool> m_online;
};

// A server's text in events: its system name, or its address while it has none.
QString eventServerText(const QString &name, const QString &address);

} // namespace ksbcc
