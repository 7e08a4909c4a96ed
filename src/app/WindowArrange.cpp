/*
 * Splits a rectangle into count strips or columns whose edges are rounded-down fractions of the
 * total.
 */
#include "app/WindowArrange.h"

namespace ksbcc {

QList<QRect> tileRects(const QRect &area, int count, bool horizontal)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    const int total = horizontal ? area.height() : area.width();
    int start = 0;
    for (int i = 0; i < count; ++i) {
        // The 64-bit product avoids overflow. With total 10 and count 3, the ends are 3, 6 and 10,
        // giving sizes 3, 3 and 4.
        const int end = int((qint64(total) * (i + 1)) / count);
        if (horizontal)
            rects.append(QRect(area.left(), area.top() + start, area.width(), end - start));
        else
            rects.append(QRect(area.left() + start, area.top(), end - start, area.height()));
        start = end;
    }
    return rects;
}

} // namespace ksbcc
