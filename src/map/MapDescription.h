#pragma once

#include <QList>
#include <QPoint>
#include <QString>

namespace ksbcc {

// One item the map view draws: at a pixel position of the map picture, with a label;
// a linked item also carries the tree node key it was linked to.
struct MapItem
{
    QPoint position;
    QString label;
    QString nodeKey; // empty when the item is not linked
    bool linked() const { return !nodeKey.isEmpty(); }
    bool operator==(const MapItem &) const = default;
};

// Items of a (linked) map description: every CR LF separated line whose fields 1 and 2 are
// numbers gives one item; its label is the line's last field beyond those two.
// Linked lines start with "CAM=", "SEN=" or "OUT=" followed by the node key.
QList<MapItem> parseMapDescription(const QString &description);

// Bound on the number of items kept from one description.
constexpr qsizetype MaxMapItems = 10000;

} // namespace ksbcc
