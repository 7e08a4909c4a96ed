#include "support/ui/MdiPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ksbcc {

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

} // namespace ksbcc
