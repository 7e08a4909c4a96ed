#include "support/ui/MdiPlacement.h"

#include "support/WindowFit.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ksbcc {

namespace {

QRect roomOf(const QMdiArea *area)
{
    return area ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
}

QSize smallestSize(const QMdiSubWindow *window)
{
    return window->minimumSizeHint().expandedTo(window->minimumSize());
}

} // namespace

void cascadeInArea(QMdiSubWindow *window)
{
    QMdiArea *area = window ? window->mdiArea() : nullptr;
    if (!area)
        return;
    const int step = 24;
    const int k = int(area->subWindowList().size() - 1) % 8;
    const QSize room = area->viewport()->size();
    const int x = qMax(0, qMin(k * step, room.width() - window->width()));
    const int y = qMax(0, qMin(k * step, room.height() - window->height()));
    window->move(x, y);
}

void placeStoredChild(QMdiSubWindow *window, const QRect &stored, int state)
{
    if (state == 1) {
        window->showMinimized();
        return;
    }
    // Before the area has a size there is nothing to fit into.
    const QRect r = fitInside(stored, roomOf(window->mdiArea()), smallestSize(window));
    window->move(r.topLeft());
    window->resize(r.size()); // the window's own minimum size wins over a stored 0
    if (state == 2)
        window->showMaximized();
    else
        window->showNormal();
}

} // namespace ksbcc
