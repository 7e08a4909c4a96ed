#include "session/ui/WindowPlacement.h"

#include "map/ui/WinMap.h"
#include "support/Twips.h"
#include "support/WindowFit.h"
#include "support/ui/MdiPlacement.h"
#include "support/ui/ScreenPlacement.h"
#include "video/ui/GridWindow.h"
#include "video/ui/Viewer.h"

#include <QMdiSubWindow>

#include <cmath>

namespace ksbcc {

namespace {

qint32 toTwips(int pixels, double factor)
{
    return toInt32(std::round(pixels * factor));
}

qint32 stateOf(const QWidget *window)
{
    if (window->isMinimized())
        return 1;
    if (window->isMaximized())
        return 2;
    return 0;
}

QRect storedRect(const Placement &p)
{
    return storedPixelRect(p.left, p.top, p.width, p.height, twipsPerPixelX(), twipsPerPixelY());
}

} // namespace

Placement childPlacement(const QMdiSubWindow *window)
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const QRect g = window->geometry();
    return Placement{toTwips(g.y(), ty), toTwips(g.x(), tx), toTwips(g.width(), tx), toTwips(g.height(), ty),
                     stateOf(window)};
}

Placement mainPlacement(const QWidget *window)
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const QPoint pos = window->pos();
    const QSize size = window->size();
    return Placement{toTwips(pos.y(), ty), toTwips(pos.x(), tx), toTwips(size.width(), tx),
                     toTwips(size.height(), ty), stateOf(window)};
}

void applyChildPlacement(QMdiSubWindow *window, const Placement &placement)
{
    placeStoredChild(window, storedRect(placement), placement.windowState);
}

void applyMainPlacement(QWidget *window, const Placement &placement)
{
    placeStoredTopLevel(window, storedRect(placement), placement.windowState);
}

QString childWindowKind(const QMdiSubWindow *window)
{
    if (const auto *grid = qobject_cast<const GridWindow *>(window))
        return grid->kindName();
    if (qobject_cast<const Viewer *>(window))
        return QStringLiteral("Viewer");
    if (qobject_cast<const WinMap *>(window->widget()))
        return QStringLiteral("WinMap");
    return QString();
}

QString plainWindowTitle(const QString &text)
{
    QString t = text;
    return t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString plainTitleOf(const QWidget *window)
{
    QString t = window->windowTitle();
    return t.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}

} // namespace ksbcc
