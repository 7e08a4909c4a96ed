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
    if (revision < 0)
        return QString::number(revision);
    return QStringLiteral("%1").arg(revision, 4, 10, QLatin1Char('0'));
}

} // namespace ksbcc
