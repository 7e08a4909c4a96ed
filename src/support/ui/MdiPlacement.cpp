#include "support/ui/MdiPlacement.h"

#include "support/WindowArrange.h"
#include "support/WindowFit.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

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

QList<QMdiSubWindow *> arrangedWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    const QList<QMdiSubWindow *> all = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *w : all) {
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    }
    return windows;
}

// A picture smaller than this is no use to watch; a window that needs more (a grid of many
// cells) says so through its minimum size.
QSize usableSize(const QList<QMdiSubWindow *> &windows)
{
    QSize size(200, 150);
    for (const QMdiSubWindow *w : windows)
        size = size.expandedTo(smallestSize(w));
    return size;
}

void setGeometries(const QList<QMdiSubWindow *> &windows, const QList<QRect> &rects)
{
    for (int i = 0; i < windows.size() && i < rects.size(); ++i) {
        if (windows.at(i)->isMaximized())
            windows.at(i)->showNormal();
        windows.at(i)->setGeometry(rects.at(i));
    }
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

void tileWindows(QMdiArea *area, bool horizontal)
{
    const QList<QMdiSubWindow *> windows = arrangedWindows(area);
    setGeometries(windows, tileRects(roomOf(area), int(windows.size()), horizontal, usableSize(windows)));
}

void cascadeWindows(QMdiArea *area)
{
    const QList<QMdiSubWindow *> windows = arrangedWindows(area);
    if (windows.isEmpty())
        return;
    // One title bar per step (with the frame above it: where the content starts), so that
    // every caption shows.
    QMdiSubWindow *first = windows.first();
    int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
    for (const QMdiSubWindow *w : windows) {
        if (!w->isMaximized() && w->widget())
            step = qMax(step, w->widget()->y());
    }
    setGeometries(windows, cascadeRects(roomOf(area), int(windows.size()), step, usableSize(windows)));
    // The last one ends on top, its caption and those behind it visible.
    for (QMdiSubWindow *w : windows)
        w->raise();
}

} // namespace ksbcc
