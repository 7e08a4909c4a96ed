#pragma once

#include "events/LiveState.h"

namespace ksbcc {

class CameraListModel;
class ServerTreeModel;

// Brings a server's branch up to what its latest report shows, in place, never rebuilt: texts
// are set, nodes that the report adds or drops are inserted at their place or removed, and a
// switched input or output keeps its node under its new key, so its selection, its expansion and
// the map's link to it stay. Only this server's nodes are touched; a branch that is not in the
// tree (no answer to the refresh yet) is left alone, and so is what the tree already shows.
class BranchUpdater
{
public:
    BranchUpdater(ServerTreeModel &tree, CameraListModel &cameras);

    // Returns by how much the number of cameras changed.
    int apply(const LiveState::Update &update);
    // Clock lines, by server key.
    void setClocks(const QHash<QString, QString> &clocks);

private:
    void moveSwitchedKeys(const QString &k, const LiveState::Update &u);
    void removeDropped(const QString &k, const ServerBranch &branch);
    void addAndSet(const QString &k, const ServerBranch &branch);
    void listCameras(const QString &k, const LiveState::Update &u);

    ServerTreeModel &m_tree;
    CameraListModel &m_cameras;
};

} // namespace ksbcc
