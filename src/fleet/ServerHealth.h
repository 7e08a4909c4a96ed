#pragma once

#include "protocol/HttpTypes.h"
#include "protocol/NoAnswerReason.h"
#include "protocol/StatusReport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace ksbcc {

class HttpClient;
class ServerRefresh;
class ServerTreeModel;
class StatusQuery;

// The background health poll: every interval it sends each server node's status query and marks
// a node that stopped answering offline (ServerTreeModel::setOffline), and back when it answers
// again. Only the flags change: the tree is never rebuilt, so expansion and selection stay.
// A round is sent in batches spread over half the interval (a small fleet in one batch), so a
// large fleet is never asked all at once; a refresh counts as a round and the next one follows a
// whole interval after it. A round still waiting for time-outs when the next is due does not
// hold the others back: every server whose check has ended is asked again.
class ServerHealth : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalSeconds = 60;
    // A round sends at least this many queries at a time, one batch per tick.
    static constexpr int kMinBatch = 25;
    static constexpr int kTickMs = 100;

    // Queries per tick so that `servers` are asked within half of `intervalMs`.
    static int batchSize(int servers, int intervalMs);

    ServerHealth(ServerTreeModel &tree, HttpClient &client, QObject *parent = nullptr);
    ~ServerHealth() override;

    // Seconds between polls from the setting "HealthPollSeconds" (0 switches the poll off;
    // missing or not a number: the default).
    static int intervalSecondsFromSettings();
    // Stores the operator's choice for the next start; false when the settings can't be written.
    static bool storeIntervalSeconds(int seconds);

    // 0 stops the poll and clears every mark.
    void setIntervalMs(int ms);
    int intervalMs() const { return m_intervalMs; }
    bool isEnabled() const { return m_intervalMs > 0; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // On: every answer's whole reply comes out unparsed (answerReceived), for a reader of the
    // live state to parse where it has time to. Off: the lighter parse, status only.
    void setFullReports(bool full) { m_fullReports = full; }

    // One round now over every server node whose check is not still under way.
    void pollNow();
    bool isPolling() const { return !m_queries.isEmpty() || !m_waiting.isEmpty(); }
    // Queries of this round in flight, and servers still to be asked in it.
    int inFlightCount() const { return int(m_queries.size()); }
    int waitingCount() const { return int(m_waiting.size()); }
    // Drops the round in flight (a refresh is about to rebuild the tree).
    void cancel();
    // While held (a refresh runs) no round starts and the one in flight is dropped.
    void setHeld(bool held);
    // An answer learned elsewhere (the refresh) counts like one of ours.
    void noteAnswer(const QString &key, bool answered);
    // Works beside the refresh: held while it runs, fed by its answers, and every server that
    // answers a check without having its branch yet gets it fetched (again at every check until
    // it is in).
    void follow(ServerRefresh &refresh);

    int serverCount() const;
    // Servers whose last known answer (a check's or the refresh's) was yes: one not heard from
    // yet is not counted.
    int onlineCount() const;
    // Until the first refresh or check has ended, the count is still being made.
    bool firstRoundDone() const { return m_firstRoundDone; }
    // "N of M servers online" ("..., checking..." until the first round has ended), or
    // "Server checks off" while the poll is off.
    QString panelText() const;

signals:
    // A round is about to list the servers to ask (the tree may still change here).
    void roundDue();
    void serverStateChanged(const QString &key, bool online);
    // A server answered one of our checks (whether or not its state changed).
    void serverAnswered(const QString &key);
    // With full reports: a server's status 200 reply, and the look-up's fields in `lookup`.
    void answerReceived(const QString &key, const ksbcc::StatusReport &lookup, const ksbcc::HttpResponse &reply);
    // One check ended: why there is no report, if there is none; `ms` since the round began.
    void queryEnded(const QString &key, const ksbcc::NoAnswerReason &reason, qint64 ms);
    void countsChanged();
    void roundFinished();

private:
    void sendBatch();
    void onQueryDone(const QString &key);
    void clearMarks();
    void endOfRound();

    ServerTreeModel &m_tree;
    HttpClient &m_client;
    QTimer m_timer;
    int m_intervalMs = 0;
    int m_timeoutMs = 10000;
    bool m_held = false;
    bool m_fullReports = false;
    QHash<QString, QPointer<StatusQuery>> m_queries;
    QStringList m_waiting; // this round's servers not asked yet, in tree order
    int m_batch = kMinBatch;
    QTimer m_pace;
    QTimer m_countsLater; // a rebuilt tree or a burst of answers changes the counts once, not once each
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_sentAt; // when each check in flight went out (m_clock)
    QHash<QString, bool> m_lastAnswer; // servers whose answer is known: did they answer
    mutable std::optional<int> m_online; // servers in the tree that answered last; none: count again
    bool m_firstRoundDone = false;
};

} // namespace ksbcc
