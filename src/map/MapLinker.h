#pragma once

#include <QList>
#include <QString>

namespace ksbcc {

class ServerTreeModel;

// One node of the server tree as the map linking sees it, in the tree's index order.
struct MapTreeNode
{
    QString key;
    QString parentKey;
    QString grandparentKey;
    QString text;
};

// Rewrites a server's map description so that every camera, input sensor and output line
// carries the key of its node in the tree ("CAM=", "SEN=", "OUT=" + key) and the node's text
// as a last field. Lines are CR LF separated; the piece after the last CR LF is kept as it is.
// Only nodes that belong to the server with the key serverKey are linked.
QString linkMapDescription(const QString &description, const QString &serverKey,
                           const QList<MapTreeNode> &nodes);

// The same against the live server tree, visited in index order.
QString linkMapDescription(const QString &description, const QString &serverKey,
                           const ServerTreeModel &tree);

// The state an input's or output's map item shows now: its node's key ends in the code of its
// state ("049" on, "048" off) and changes with it, so the node is looked up under both endings.
enum class MapItemState { None, Off, On };
MapItemState mapItemState(const ServerTreeModel &tree, const QString &nodeKey);

// The input number of a status line's field 0 as the map names it: "EXT" + at least five digits.
QString mapInputReference(const QString &inputNumber);

} // namespace ksbcc
