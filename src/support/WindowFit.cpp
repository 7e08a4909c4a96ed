/*
 * Turns stored twip measures into bounded pixel rectangles, and moves or shrinks rectangles so
 * that they lie inside an available area.
 */
#include "support/WindowFit.h"

#include <cmath>

namespace ksbcc {

namespace {

constexpr int kMaxPixels = 32000;

int toPixels(double twips, double factor, int low)
{
    // A non-finite value or a non-positive factor gives 0 rather than an undefined conversion.
    if (!std::isfinite(twips) || !std::isfinite(factor) || factor <= 0)
        return 0;
    const double pixels = std::round(twips / factor);
    return int(qBound(double(low), pixels, double(kMaxPixels)));
}

int placeAlong(int wanted, int length, int start, int room)
{
    // A window too long to fit is aligned to the start. Otherwise it is clamped so it ends no
    // later than the area does: wanted 950 with length 100 in an area from 0 to 1000 gives 900.
    if (length >= room)
        return start;
    return qBound(start, wanted, start + room - length);
}

} // namespace

QRect storedPixelRect(double leftTwips, double topTwips, double widthTwips, double heightTwips,
                      double twipsPerPixelX, double twipsPerPixelY)
{
    return QRect(toPixels(leftTwips, twipsPerPixelX, -kMaxPixels), toPixels(topTwips, twipsPerPixelY, -kMaxPixels),
                 toPixels(widthTwips, twipsPerPixelX, 0), toPixels(heightTwips, twipsPerPixelY, 0));
}

QRect fitInside(const QRect &wanted, const QRect &available, const QSize &minimum)
{
    if (available.isEmpty())
        return wanted;
    // The size is shrunk to the area first and then raised to the minimum, with negative minimums
    // taken as 0, so the minimum wins over the area.
    const QSize size = wanted.size().boundedTo(available.size()).expandedTo(minimum.expandedTo(QSize(0, 0)));
    return QRect(placeAlong(wanted.x(), size.width(), available.x(), available.width()),
                 placeAlong(wanted.y(), size.height(), available.y(), available.height()), size.width(),
                 size.height());
}

} // namespace ksbcc
