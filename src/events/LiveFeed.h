#pragma once

#include "events/BranchUpdater.h"
#include "events/LiveState.h"

#include <QObject>

namespace ksbcc {

class CameraListModel;
class ServerHealth;
class ServerRefresh;
class ServerTreeModel;

// Keeps the tree live: every answer of the health poll and of the refresh goes to the live
// state, and what changed comes back into the branches in place and out as events.
class LiveFeed : public QObject
{
    Q_OBJECT
public:
    LiveFeed(ServerTreeModel &tree, CameraListModel &cameras, ServerHealth &health, ServerRefresh &refresh,
             QObject *parent = nullptr);

    LiveState &state() { return m_state; }

signals:
    // Events as they happen, in order (severity not yet given).
    void eventsHappened(const QList<ksbcc::Event> &events);

private:
    void takeUpdates();

    ServerTreeModel &m_tree;
    ServerRefresh &m_refresh;
    LiveState m_state;
    BranchUpdater m_updater;
};

} // namespace ksbcc
