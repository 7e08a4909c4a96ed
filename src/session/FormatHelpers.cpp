#include "session/FormatHelpers.h"

#include "video/GridKind.h"

namespace ksbcc {

bool isGridKindName(const QString &kind)
{
    return gridKindFromName(kind).has_value();
}

int cellCountOfKind(const QString &kind)
{
    const std::optional<GridKind> k = gridKindFromName(kind);
    return k ? gridCellCount(*k) : 0;
}

QString revisionText(int revision)
{
    // The header has room for four digits; a revision read from a hostile file must not shift
    // the body that follows it.
    return QStringLiteral("%1").arg(qBound(0, revision, 9999), 4, 10, QLatin1Char('0'));
}

} // namespace ksbcc
