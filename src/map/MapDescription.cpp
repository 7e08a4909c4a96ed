/*
 * Turns a map description into drawable items. Each CR LF line is split on commas, fields 1 and 2
 * become a rounded pixel position, and a tag prefix in field 0 links the item to a tree node.
 */
#include "map/MapDescription.h"

#include <cmath>

namespace ksbcc {

namespace {

bool readCoordinate(const QString &field, int *value)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    // Positions far outside any picture are not items but garbage.
    if (!ok || !std::isfinite(v) || std::abs(v) > 1.0e6)
        return false;
    *value = int(std::lround(v));
    return true;
}

} // namespace

QList<MapItem> parseMapDescription(const QString &description)
{
    QList<MapItem> items;
    const QStringList lines = description.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (items.size() >= MaxMapItems)
            break;
        const QStringList fields = line.split(u',');
        if (fields.size() < 3)
            continue;
        MapItem item;
        int x = 0;
        int y = 0;
        if (!readCoordinate(fields.at(1), &x) || !readCoordinate(fields.at(2), &y))
            continue;
        item.position = QPoint(x, y);
        if (fields.size() > 3)
            item.label = fields.last();
        const QString first = fields.first();
        // Must be longer than four characters, so a bare "CAM=" leaves the item unlinked but still
        // drawn.
        if (first.size() > 4
            && (first.startsWith(u"CAM=") || first.startsWith(u"SEN=") || first.startsWith(u"OUT="))) {
            item.nodeKey = first.mid(4);
        }
        items.append(item);
    }
    return items;
}

} // namespace ksbcc
