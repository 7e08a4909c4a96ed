/*
 * Holds the fixed list of grid kinds and their cell counts, and formats revision numbers for file
 * headers.
 */
#include "session/WindowKinds.h"

namespace ksbcc {

const QStringList &gridKinds()
{
    static const QStringList kinds = {
        QStringLiteral("Sch2x2"), QStringLiteral("Sch3x3"), QStringLiteral("Sch4x4"),
        QStringLiteral("Sch5x5"), QStringLiteral("Sch6x6"), QStringLiteral("Sch8_1big"),
    };
    return kinds;
}

bool isGridKind(const QString &kind)
{
    return gridKinds().contains(kind); // exact case, as the readers compare
}

int gridCellCount(const QString &kind)
{
    // This array runs parallel to gridKinds(): entry i is the cell count of kind i, so both lists
    // must keep the same order.
    static const int counts[] = {4, 9, 16, 25, 36, 8};
    const qsizetype i = gridKinds().indexOf(kind);
    return i < 0 ? 0 : counts[i];
}

QString revisionText(int revision)
{
    // Negative numbers are written unpadded: -5 gives "-5".
    if (revision < 0)
        return QString::number(revision);
    // Width 4 with a '0' fill means 7 gives "0007", while 12345 keeps all five digits.
    return QStringLiteral("%1").arg(revision, 4, 10, QLatin1Char('0'));
}

} // namespace ksbcc
