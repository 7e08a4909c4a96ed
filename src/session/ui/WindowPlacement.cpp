#include "session/ui/WindowPlacement.h"

#include "map/ui/WinMap.h"
#include "support/Twips.h"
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

int toPixels(qint32 twips, double factor)
{
    return int(std::lround(twips / factor));
}

qint32 stateOf(const QWidget *window)
{
    if (window->isMinimized())
        return 1;
    if (window->isMaximized())
        return 2;
    return 0;
}

// Stored sizes are bounded to something a screen can hold, so a hand-edited file cannot ask
// for a window of two billion pixels.
constexpr int kMaxPixels = 32000;

QRect storedRect(const Placement &p)
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const int left = qBound(-kMaxPixels, toPixels(p.left, tx), kMaxPixels);
    const int top = qBound(-kMaxPixels, toPixels(p.top, ty), kMaxPixels);
    const int width = qBound(0, toPixels(p.width, tx), kMaxPixels);
    const int height = qBound(0, toPixels(p.height, ty), kMaxPixels);
    return QRect(left, top, width, height);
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
    if (placement.windowState == 1) {
        window->showMinimized();
        return;
    }
    const QRect r = storedRect(placement);
    window->move(r.topLeft());
    window->resize(r.size()); // the window's own minimum size wins over a stored 0
    if (placement.windowState == 2)
        window->showMaximized();
    else
        window->showNormal();
}

void applyMainPlacement(QWidget *window, const Placement &placement)
{
    switch (placement.windowState) {
    case 1:
        window->showMinimized();
        return;
    case 2:
        // Moving a maximized window would take it out of its maximized state.
        window->showMaximized();
        return;
    default:
        if (window->isMaximized() || window->isMinimized())
            window->showNormal();
        break;
    }
    const QRect r = storedRect(placement);
    window->move(r.topLeft());
    window->resize(r.size());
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
