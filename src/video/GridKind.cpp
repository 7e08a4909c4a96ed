/*
 * Maps each GridKind to one row of a fixed table with its stored name, tree-node key, cell count
 * and starting interval; lookups by kind index the table, lookups by string scan it.
 */
#include "video/GridKind.h"

#include <array>

namespace ksbcc {

namespace {
struct KindInfo
{
    GridKind kind;
    const char *name;
    const char *multiNode;
    int cells;
    int intervalMs;
};

// Rows must stay in the enum's order, since info indexes by the enumerator's value.
constexpr std::array<KindInfo, 6> kinds{{
    {GridKind::Grid2x2, "Sch2x2", "multi_2x2", 4, 500},
    {GridKind::Grid3x3, "Sch3x3", "multi_3x3", 9, 250},
    {GridKind::Grid4x4, "Sch4x4", "multi_4x4", 16, 250},
    {GridKind::Grid5x5, "Sch5x5", "multi_5x5", 25, 150},
    {GridKind::Grid6x6, "Sch6x6", "multi_6x6", 36, 100},
    {GridKind::Grid8_1big, "Sch8_1big", "multi_81big", 8, 250},
}};

const KindInfo &info(GridKind kind)
{
    // Expects one of the six enumerators; its value is the row index.
    return kinds[size_t(kind)];
}
} // namespace

QString gridKindName(GridKind kind)
{
    return QLatin1String(info(kind).name);
}

std::optional<GridKind> gridKindFromName(const QString &name)
{
    for (const KindInfo &k : kinds) {
        // Case-sensitive whole-string match; an unknown name gives nullopt.
        if (name == QLatin1String(k.name))
            return k.kind;
    }
    return std::nullopt;
}

int gridCellCount(GridKind kind)
{
    return info(kind).cells;
}

int gridMaxVideos(GridKind kind)
{
    // A 3 x 3 grid gives 8, Grid8_1big gives 7.
    return info(kind).cells - 1;
}

int gridInitialIntervalMs(GridKind kind)
{
    return info(kind).intervalMs;
}

GridKind gridKindForCameraCount(int count)
{
    // Example: 10 cameras pass the 4 and 9 checks and stop at 16, giving Grid4x4; zero or fewer
    // gives Grid2x2, and Grid8_1big is never chosen.
    if (count <= 4)
        return GridKind::Grid2x2;
    if (count <= 9)
        return GridKind::Grid3x3;
    if (count <= 16)
        return GridKind::Grid4x4;
    if (count <= 25)
        return GridKind::Grid5x5;
    return GridKind::Grid6x6;
}

std::optional<GridKind> gridKindForMultiNode(const QString &key)
{
    for (const KindInfo &k : kinds) {
        if (key == QLatin1String(k.multiNode))
            return k.kind;
    }
    return std::nullopt;
}

} // namespace ksbcc
