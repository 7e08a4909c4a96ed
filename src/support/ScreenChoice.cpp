/*
 * Chooses the monitor a window goes back to and places the window there. A stored name is
 * preferred, then a stored index. For a screen that has gone, the remaining screen nearest the
 * window's centre is used. Moving keeps the window's offset from the screen's top-left corner,
 * then fits the window into the target's available area.
 */
#include "support/ScreenChoice.h"

#include "support/WindowFit.h"

#include <limits>

namespace ksbcc {

int storedScreenIndex(const QList<ScreenInfo> &screens, const QString &name, int index)
{
    if (!name.isEmpty()) {
        for (int i = 0; i < screens.size(); ++i) {
            if (screens.at(i).name == name)
                return i;
        }
    }
    return index >= 0 && index < screens.size() ? index : -1;
}

namespace {
qint64 squaredDistance(const QRect &rect, const QPoint &point)
{
    // Distance per axis, 0 inside. right() is the last pixel, so on a 1920-wide screen at 0,0 a
    // centre x of 2000 gives dx = 2000 - 1919 = 81.
    const qint64 dx = point.x() < rect.left() ? rect.left() - point.x() : qMax(0, point.x() - rect.right());
    const qint64 dy = point.y() < rect.top() ? rect.top() - point.y() : qMax(0, point.y() - rect.bottom());
    return dx * dx + dy * dy;
}
} // namespace

int nearestScreenIndex(const QList<ScreenInfo> &screens, const QRect &window)
{
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 d = squaredDistance(screens.at(i).geometry, window.center());
        // Strict less-than keeps the earlier screen on a tie.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QRect moveToScreen(const QRect &window, const QRect &fromScreen, const QRect &toAvailable, const QSize &minimum)
{
    // An empty fromScreen gives no offset, so the window starts at the new area's top-left before
    // fitInside is applied.
    const QPoint offset = fromScreen.isEmpty() ? QPoint() : window.topLeft() - fromScreen.topLeft();
    return fitInside(QRect(toAvailable.topLeft() + offset, window.size()), toAvailable, minimum);
}

} // namespace ksbcc
