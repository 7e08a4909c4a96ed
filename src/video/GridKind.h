#pragma once

#include <QString>
#include <optional>

namespace ksbcc {

// The six grid windows. The kind's name ("Sch2x2" ...) is what session and window-set files store.
enum class GridKind { Grid2x2, Grid3x3, Grid4x4, Grid5x5, Grid6x6, Grid8_1big };

QString gridKindName(GridKind kind);
std::optional<GridKind> gridKindFromName(const QString &name);

int gridCellCount(GridKind kind);
// The highest cell index (cells - 1), what GetMaxVideos() answers.
int gridMaxVideos(GridKind kind);
// Frame clock interval a new window starts with.
int gridInitialIntervalMs(GridKind kind);

// Window for a number of cameras: up to 4 -> 2 x 2, 9 -> 3 x 3, 16 -> 4 x 4, 25 -> 5 x 5, else 6 x 6.
GridKind gridKindForCameraCount(int count);

// The "Multiple Viewers" tree nodes ("multi_2x2" ... "multi_81big"), compared as whole keys.
std::optional<GridKind> gridKindForMultiNode(const QString &key);

} // namespace ksbcc
