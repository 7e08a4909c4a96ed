#pragma once

#include "video/GridKind.h"

#include <QList>
#include <QRect>
#include <QRectF>

namespace ksbcc {

// Geometry of every cell (by cell index) over a window's content area.
QList<QRectF> gridCellRects(GridKind kind, QSizeF area);

// The same snapped to pixels so that neighbouring cells share their edges without gaps.
QList<QRect> gridCellPixelRects(GridKind kind, QSize area);

} // namespace ksbcc
