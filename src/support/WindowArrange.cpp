/*
 * Computes window rectangles for tiling and cascading inside an area. Both pass every rectangle
 * through fitInside, so none leaves the area or falls below the minimum size.
 */
#include "support/WindowArrange.h"

#include "support/WindowFit.h"

namespace ksbcc {

namespace {

// Start of part i when total pixels are split into n parts.
int edge(int total, int i, int n)
{
    // The 64-bit product cannot overflow, and neighbouring parts share an edge, so their sizes
    // differ by at most one pixel: 100 pixels in 3 parts give edges 0, 33, 66 and 100.
    return int((qint64(total) * i) / n);
}

} // namespace

QList<QRect> tileRects(const QRect &area, int count, bool horizontal, const QSize &minimum)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    const int across = horizontal ? area.height() : area.width();
    const int along = horizontal ? area.width() : area.height();
    const int thinnest = horizontal ? minimum.height() : minimum.width();
    // There are as many lines as fit at the minimum thickness, at least 1 and at most count; with
    // no minimum, each window gets a line of its own.
    const int lines = thinnest > 0 ? qBound(1, across / thinnest, count) : count;
    for (int line = 0; line < lines; ++line) {
        // The remainder goes to the last lines.
        const int inLine = count / lines + (line >= lines - count % lines ? 1 : 0);
        const int a0 = edge(across, line, lines);
        const int a1 = edge(across, line + 1, lines);
        for (int k = 0; k < inLine; ++k) {
            const int b0 = edge(along, k, inLine);
            const int b1 = edge(along, k + 1, inLine);
            const QRect r = horizontal ? QRect(area.left() + b0, area.top() + a0, b1 - b0, a1 - a0)
                                       : QRect(area.left() + a0, area.top() + b0, a1 - a0, b1 - b0);
            rects.append(fitInside(r, area, minimum));
        }
    }
    return rects;
}

QList<QRect> cascadeRects(const QRect &area, int count, int step, const QSize &minimum)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    step = qMax(1, step);
    // The window shrinks by as many steps as fit in a third of the height: 900 pixels high with a
    // step of 30 gives 10 steps, so 300 pixels less in each direction.
    const int steps = area.height() / (3 * step);
    const QSize size = (area.size() - QSize(steps * step, steps * step)).expandedTo(minimum).boundedTo(area.size());
    // Positions before the window would leave the area.
    const int room = qMin(area.width() - size.width(), area.height() - size.height());
    const int places = qMax(0, room / step) + 1;
    for (int i = 0; i < count; ++i) {
        const int offset = (i % places) * step;
        rects.append(fitInside(QRect(area.topLeft() + QPoint(offset, offset), size), area, minimum));
    }
    return rects;
}

} // namespace ksbcc
