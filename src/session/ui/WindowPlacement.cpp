/*
 * Converts window geometry to and from Placement, which stores positions and sizes in twips, for
 * the session and window-set formats. A child's placement is its geometry within the window area.
 * A detached child stores its area geometry with a normal state, and its outside position is kept
 * separately as a WindowScreen, which restoreDetachedPlace hands back to the wall. childWindowKind
 * names the three kinds of window that the session handles. The title helpers escape Qt's "[*]"
 * placeholder and undo that escape.
 */
#include "session/ui/WindowPlacement.h"

#include "map/ui/WinMap.h"
#include "support/Twips.h"
#include "support/WindowFit.h"
#include "support/ui/MdiPlacement.h"
#include "support/ui/ScreenPlacement.h"
#include "support/ui/WindowWall.h"
#include "video/ui/GridWindow.h"
#include "video/ui/Viewer.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include <cmath>

namespace ksbcc {

namespace {

// Pixels are rounded to the nearest twip; for example, 100 px at a factor of 15 gives 1500.
qint32 toTwips(int pixels, double factor)
{
    return toInt32(std::round(pixels * factor));
}

// Minimized is checked first and stored as 1; maximized is 2; any other state is 0.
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
    QRect g = window->geometry();
    qint32 state = stateOf(window);
    // The session and window-set formats know the window area only: files read by other
    // installations put the window back where it stood there.
    if (const WindowWall *wall = WindowWall::owning(window); wall && wall->isDetached(window)) {
        g = wall->areaGeometry(window);
        // The state is reset to normal because the detached window's maximized or full-screen
        // state is held in its WindowScreen.
        state = 0;
    }
    // The fields are in the order top, left, width, height, then state.
    return Placement{toTwips(g.y(), ty), toTwips(g.x(), tx), toTwips(g.width(), tx), toTwips(g.height(), ty), state};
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

WindowScreen detachedPlace(const QMdiSubWindow *window)
{
    WindowScreen place;
    const WindowWall *wall = WindowWall::owning(window);
    // A window that is not detached returns a default WindowScreen whose detached flag is false,
    // and restoreDetachedPlace ignores such a place.
    if (!wall || !wall->isDetached(window))
        return place;
    place.detached = true;
    if (QScreen *screen = window->screen()) {
        place.screenName = screen->name();
        // Both the screen's name and its index are stored, and both are handed to placeDetached.
        place.screenIndex = int(QGuiApplication::screens().indexOf(screen));
    }
    place.fullScreen = WindowWall::isOwnFullScreen(window);
    place.maximized = WindowWall::normallyMaximized(window);
    // The normal geometry is stored, so the restored window returns to its unmaximized size as
    // well.
    place.geometry = WindowWall::normalGeometry(window);
    return place;
}

void restoreDetachedPlace(QMdiSubWindow *window, const WindowScreen *place)
{
    WindowWall *wall = WindowWall::owning(window);
    // A null place, or one that is not detached, leaves the window inside the area.
    if (!wall || !place || !place->detached)
        return;
    wall->placeDetached(window, place->screenName, place->screenIndex, place->geometry, place->maximized,
                        place->fullScreen);
}

QString childWindowKind(const QMdiSubWindow *window)
{
    if (const auto *grid = qobject_cast<const GridWindow *>(window))
        return grid->kindName();
    if (qobject_cast<const Viewer *>(window))
        return QStringLiteral("Viewer");
    if (qobject_cast<const WinMap *>(window->widget()))
        return QStringLiteral("WinMap");
    // An empty kind marks a window that the session does not record.
    return QString();
}

QString plainWindowTitle(const QString &text)
{
    QString t = text;
    // Qt treats "[*]" in a window title as the modified marker; doubling it displays a literal
    // "[*]", and plainTitleOf reverses the doubling.
    return t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString plainTitleOf(const QWidget *window)
{
    QString t = window->windowTitle();
    return t.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}

} // namespace ksbcc
