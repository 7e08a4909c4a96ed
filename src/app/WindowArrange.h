#pragma once

#include <QList>
#include <QRect>

namespace ksbcc {

// Horizontal tiling stacks the windows as full-width strips, top to bottom; vertical tiling puts
// them side by side as full-height columns. Sizes differ by at most one pixel; nothing is lost to
// rounding.
QList<QRect> tileRects(const QRect &area, int count, bool horizontal);

} // namespace ksbcc
