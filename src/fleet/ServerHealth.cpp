#include "fleet/ServerHealth.h"

#include "fleet/ServerRefresh.h"
#include "protocol/StatusQuery.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Logging.h"
#include "support/Settings.h"
#include "support/Translate.h"

#include <QSet>

namespace ksbcc {

ServerHealth::ServerHealth(ServerTreeModel &tree, HttpClient &client, QObject *parent)
    : QObject(parent), m_tree(tree), m_client(client)
{
    m_clock.start();
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &ServerHealth::pollNow);
    m_pace.setInterval(kTickMs);
    connect(&m_pace, &QTimer::timeout, this, &ServerHealth::sendBatch);
    m_countsLater.setSingleShot(true);
    m_countsLater.setInterval(0);
    connect(&m_countsLater, &QTimer::timeout, this, &ServerHealth::countsChanged);
    // A server node that goes away (refresh, remove) takes its count with it.
    const auto serverRows = [this](const QModelIndex &parent) {
        if (!parent.isValid() || m_tree.keyForIndex(parent) == kRootKey) {
            m_online.reset();
            m_countsLater.start();
        }
    };
    connect(&m_tree, &QAbstractItemModel::rowsRemoved, this, serverRows);
    connect(&m_tree, &QAbstractItemModel::rowsInserted, this, serverRows);
    connect(&m_tree, &QAbstractItemModel::modelReset, this, [this] {
        m_online.reset();
        emit countsChanged();
    });
}

ServerHealth::~ServerHealth()
{
    cancel();
}

int ServerHealth::intervalSecondsFromSettings()
{
    bool ok = false;
    const int seconds = readSetting(QStringLiteral("HealthPollSeconds")).trimmed().toInt(&ok);
    if (!ok || seconds < 0)
        return kDefaultIntervalSeconds;
    return seconds;
}

bool ServerHealth::storeIntervalSeconds(int seconds)
{
    return writeSetting(QStringLiteral("HealthPollSeconds"), QString::number(qMax(0, seconds)));
}

void ServerHealth::setIntervalMs(int ms)
{
    const bool wasEnabled = isEnabled();
    m_intervalMs = qMax(0, ms);
    if (m_intervalMs == 0) {
        m_timer.stop();
        cancel();
        clearMarks();
    } else {
        m_timer.start(m_intervalMs);
        // Back on: what the refreshes learned meanwhile shows at once.
        if (!wasEnabled) {
            for (auto it = m_lastAnswer.cbegin(); it != m_lastAnswer.cend(); ++it) {
                if (m_tree.contains(it.key()))
                    m_tree.setOffline(it.key(), !it.value());
            }
        }
    }
    if (isEnabled() != wasEnabled)
        emit countsChanged(); // the panel says whether servers are checked at all
}

void ServerHealth::setHeld(bool held)
{
    m_held = held;
    if (held)
        cancel();
}

int ServerHealth::batchSize(int servers, int intervalMs)
{
    const qint64 ticks = qMax<qint64>(1, qint64(intervalMs) / 2 / kTickMs);
    return int(qMax<qint64>(kMinBatch, (qint64(servers) + ticks - 1) / ticks));
}

void ServerHealth::pollNow()
{
    if (m_held)
        return;
    emit roundDue();
    // A round that an outage split is still waiting for the time-outs of the servers asked
    // after the cut: the others are asked again now, so the cut is seen for them too.
    const bool wasPolling = isPolling();
    const QSet<QString> waiting(m_waiting.cbegin(), m_waiting.cend());
    const QStringList keys = m_tree.keysInIndexOrder();
    for (const QString &key : keys) {
        if (isServerKey(key) && !m_queries.contains(key) && !waiting.contains(key))
            m_waiting.append(key);
    }
    if (m_waiting.isEmpty()) {
        if (!wasPolling)
            endOfRound();
        return;
    }
    m_batch = batchSize(int(m_waiting.size()), m_intervalMs);
    sendBatch();
    if (!m_waiting.isEmpty())
        m_pace.start();
}

void ServerHealth::sendBatch()
{
    QList<StatusQuery *> started;
    while (!m_waiting.isEmpty() && started.size() < m_batch) {
        const QString key = m_waiting.takeFirst();
        if (!m_tree.contains(key) || m_queries.contains(key))
            continue;
        const ServerRecord record = decodeServerKey(key);
        // Without full reports the lighter parse: only the answer's status matters here.
        auto *query = new StatusQuery(m_client, record.address, record.user, record.password, m_timeoutMs,
                                      m_fullReports ? ParseAll : ParseCameras, this);
        query->setParseLater(m_fullReports);
        // Asked again only an interval later: long after a kept connection would be reused.
        query->setKeepConnection(false);
        connect(query, &StatusQuery::finished, this, [this, key] { onQueryDone(key); });
        m_queries.insert(key, query);
        m_sentAt.insert(key, m_clock.elapsed());
        started.append(query);
    }
    if (m_waiting.isEmpty())
        m_pace.stop();
    // Started once the batch is listed, so an early answer never ends a half-sent round.
    for (StatusQuery *query : started)
        query->start();
    if (started.isEmpty() && !isPolling())
        endOfRound();
}

void ServerHealth::onQueryDone(const QString &key)
{
    const QPointer<StatusQuery> query = m_queries.take(key);
    if (!query)
        return;
    const bool answered = query->report().status == 200;
    const NoAnswerReason reason = query->reason();
    query->deleteLater();
    if (!answered)
        qCInfo(lcRefresh).noquote() << "check:" << decodeServerKey(key).address << "did not answer:" << reason.text();
    emit queryEnded(key, reason, m_clock.elapsed() - m_sentAt.take(key));
    noteAnswer(key, answered);
    if (answered && m_fullReports)
        emit answerReceived(key, query->report(), query->response());
    if (answered)
        emit serverAnswered(key);
    if (!isPolling())
        endOfRound();
}

void ServerHealth::endOfRound()
{
    if (!m_firstRoundDone) {
        m_firstRoundDone = true;
        emit countsChanged();
    }
    emit roundFinished();
}

void ServerHealth::cancel()
{
    m_waiting.clear();
    m_pace.stop();
    m_sentAt.clear();
    const auto queries = std::exchange(m_queries, {});
    for (const QPointer<StatusQuery> &query : queries) {
        if (query) {
            query->disconnect(this);
            query->abort();
            query->deleteLater();
        }
    }
}

void ServerHealth::noteAnswer(const QString &key, bool answered)
{
    if (!m_tree.contains(key))
        return;
    const auto known = m_lastAnswer.constFind(key);
    const bool firstAnswer = known == m_lastAnswer.cend();
    if (m_online && isServerKey(key) && (firstAnswer ? false : *known) != answered)
        *m_online += answered ? 1 : -1;
    m_lastAnswer.insert(key, answered);
    // While checks are off no server is marked.
    if (!isEnabled())
        return;
    const bool changed = m_tree.offline(key) == answered;
    if (changed) {
        m_tree.setOffline(key, !answered);
        emit serverStateChanged(key, answered);
    }
    // Counting walks every server: hundreds of time-outs ending together count once.
    if (changed || firstAnswer)
        m_countsLater.start();
}

void ServerHealth::follow(ServerRefresh &refresh)
{
    // The refresh rebuilds the tree: a round in flight would mark nodes that are gone, and the
    // refresh's own answers are fresher.
    connect(&refresh, &ServerRefresh::started, this, [this] { setHeld(true); });
    connect(&refresh, &ServerRefresh::finished, this, [this] {
        setHeld(false);
        if (!m_firstRoundDone) {
            m_firstRoundDone = true;
            emit countsChanged();
        }
        if (isEnabled())
            m_timer.start(m_intervalMs); // the refresh asked every server just now
    });
    connect(&refresh, &ServerRefresh::serverFinished, this,
            [this](const QString &key, bool answered) { noteAnswer(key, answered); });
    // Asked at every answer, not only when a server comes back: a branch query that failed, or a
    // refresh while checks were off, would otherwise leave an answering server without its branch.
    connect(this, &ServerHealth::serverAnswered, &refresh, &ServerRefresh::fetchLateBranch);
}

void ServerHealth::clearMarks()
{
    bool changed = false;
    const QStringList keys = m_tree.keysInIndexOrder();
    for (const QString &key : keys) {
        if (m_tree.offline(key)) {
            m_tree.setOffline(key, false);
            changed = true;
        }
    }
    if (changed)
        emit countsChanged();
}

// Server nodes hang under the "Servers" node only.
int ServerHealth::serverCount() const
{
    return m_tree.serverCounts(kRootKey).servers;
}

// Counted over the fleet only after the server nodes changed; each answer then moves it by one.
int ServerHealth::onlineCount() const
{
    if (m_online)
        return *m_online;
    int online = 0;
    const QStringList keys = m_tree.childKeys(kRootKey);
    for (const QString &key : keys)
        online += isServerKey(key) && m_lastAnswer.value(key, false) ? 1 : 0;
    m_online = online;
    return online;
}

QString ServerHealth::panelText() const
{
    if (!isEnabled())
        return Translate(QStringLiteral("Server checks off"));
    const int servers = serverCount();
    if (!m_firstRoundDone && servers == 0)
        return Translate(QStringLiteral("Checking servers..."));
    const QString text = m_firstRoundDone ? Translate(QStringLiteral("%1 of %2 servers online"))
                                          : Translate(QStringLiteral("%1 of %2 servers online, checking..."));
    return text.arg(QString::number(onlineCount()), QString::number(servers));
}

} // namespace ksbcc
