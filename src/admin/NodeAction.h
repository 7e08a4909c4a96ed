#pragma once

#include "video/GridKind.h"

#include <QString>

#include <optional>

namespace ksbcc {

// What a double-click on a tree node does, chosen by the node key's prefix.
enum class NodeAction {
    None,
    Map,
    ServerGrid,
    Camera,
    AdminPassword,
    Message,
    Alert,
    AlertEngine,
    Output,
    Reboot,
    Clock,
    PowerOff,
    ExitApp,
    StartLog,
    Grid8_1,
    Grid2x2,
    Grid3x3,
    Grid4x4,
    Grid5x5,
    Grid6x6,
};

// Rows are tried in a fixed order: three-letter prefixes first, then the longer
// command prefixes, then the layout nodes, which must match the whole key.
NodeAction actionForKey(const QString &key);

// How many levels above the node the server node of the action sits:
// 0 the node itself, 1 its parent, 2 its grandparent, -1 the action needs no server.
int serverNodeLevel(NodeAction action);

// The layout rows open an empty grid window of their kind.
std::optional<GridKind> gridKindForAction(NodeAction action);

// Node-click: only server nodes can be edited or removed.
bool isServerNodeKey(const QString &key);

// Drop on the main window's empty area: camera, server and layout nodes open something.
bool dropOpensNode(const QString &key);

// The right-button camera menu belongs to camera nodes only.
bool isCameraNodeKey(const QString &key);

} // namespace ksbcc
