#pragma once

#include <QList>
#include <QRect>

namespace ksbcc {

// Horizontal tiling stacks the windows in full-width strips, top to bottom; vertical tiling puts
// them side by side in full-height columns. There are only as many strips (columns) as the area
// holds at the minimum size, the later ones sharing theirs among more windows, so that every
// window keeps a usable size. Sizes differ by at most one pixel; nothing is lost to rounding.
// Only when the area cannot hold them all at that size do windows overlap, inside the area.
QList<QRect> tileRects(const QRect &area, int count, bool horizontal, const QSize &minimum = QSize());

// Cascading: windows of one size, each one step (a title bar) further down and to the right,
// starting again at the top left when the next would leave the area. The size leaves room for
// steps over a third of the area's height, and is never below minimum.
QList<QRect> cascadeRects(const QRect &area, int count, int step, const QSize &minimum = QSize());

} // namespace ksbcc
