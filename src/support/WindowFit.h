#pragma once

#include <QRect>

namespace ksbcc {

// A window's stored measures (twips) in pixels. Each value is held to what a screen can hold,
// so a hand-edited file cannot ask for a window of two billion pixels.
QRect storedPixelRect(double leftTwips, double topTwips, double widthTwips, double heightTwips,
                      double twipsPerPixelX, double twipsPerPixelY);

// The rectangle moved, and where needed shrunk, so that it lies inside the available area. It is
// never made smaller than minimum (a window cannot be); one larger than the area starts at the
// area's top left. An empty area changes nothing.
QRect fitInside(const QRect &wanted, const QRect &available, const QSize &minimum = QSize());

} // namespace ksbcc
