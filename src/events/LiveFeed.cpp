#include "events/LiveFeed.h"

#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "servers/ServerTreeModel.h"

namespace ksbcc {

LiveFeed::LiveFeed(ServerTreeModel &tree, CameraListModel &cameras, ServerHealth &health, ServerRefresh &refresh,
                   QObject *parent)
    : QObject(parent), m_tree(tree), m_refresh(refresh), m_updater(tree, cameras)
{
    health.setFullReports(true);
    connect(&health, &ServerHealth::answerReceived, this,
            [this](const QString &key, const StatusReport &lookup, const HttpResponse &reply) {
                m_state.noteReply(key, lookup, reply, true);
            });
    // The refresh hangs in branches of its own: its answers only tell what changed.
    connect(&refresh, &ServerRefresh::answerReceived, this,
            [this](const QString &key, const StatusReport &lookup, const HttpResponse &reply) {
                m_state.noteReply(key, lookup, reply, false);
            });
    const auto ended = [this](const QString &key, const NoAnswerReason &reason) { m_state.noteQueryEnded(key, reason); };
    connect(&health, &ServerHealth::queryEnded, this, ended);
    connect(&refresh, &ServerRefresh::queryEnded, this, ended);
    // A server taken off the list is forgotten; one put back starts a new baseline.
    // Asked of the tree key by key: a list of a fleet's keys cost the refresh's first turn a few ms.
    connect(&refresh, &ServerRefresh::started, this,
            [this] { m_state.keepOnly([this](const QString &key) { return m_tree.contains(key); }); });
    connect(&m_state, &LiveState::updatesReady, this, &LiveFeed::takeUpdates);
    connect(&m_state, &LiveState::eventsHappened, this, &LiveFeed::eventsHappened);
}

void LiveFeed::takeUpdates()
{
    int cameras = 0;
    const QList<LiveState::Update> updates = m_state.takeUpdates();
    for (const LiveState::Update &u : updates)
        cameras += m_updater.apply(u);
    m_updater.setClocks(m_state.takeClocks());
    if (cameras != 0)
        m_refresh.addToCameraCount(cameras);
}

} // namespace ksbcc
