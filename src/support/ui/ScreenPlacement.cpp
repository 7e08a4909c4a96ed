/*
 * Places top-level windows on the available area of a screen, frame included. fitFrame adds the
 * window frame to the wanted rectangle and has fitInside move and shrink it onto that area. It
 * then sets the position and the content size separately. The three public functions differ only
 * in the rectangle they ask for and the state they show afterwards.
 */
#include "support/ui/ScreenPlacement.h"

#include "support/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ksbcc {

namespace {

// The screen under the point, else the window's own, else the primary; an empty rectangle if there
// is none.
QRect availableArea(const QWidget *window, const QPoint &near)
{
    QScreen *screen = QGuiApplication::screenAt(near);
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window manager's frame is known once the window has been shown; before that the style's
// own caption and border stand in for it.
QMargins frameOf(const QWidget *window)
{
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    // The sides and bottom take the frame width, the top the title bar height.
    return QMargins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), border, border);
}

QSize smallestSize(const QWidget *window)
{
    // The last expandedTo turns an unset hint of -1 into 0.
    return window->minimumSizeHint().expandedTo(window->minimumSize()).expandedTo(QSize(0, 0));
}

// pos() of a top-level window is its frame's corner, size() its content's.
void fitFrame(QWidget *window, const QRect &wanted)
{
    const QMargins frame = frameOf(window);
    const QRect outer(wanted.topLeft(), wanted.size().grownBy(frame));
    // For frame margins 4, 24, 4, 4 and a wanted 800 x 600 at (100, 100), outer is 808 x 628 at
    // (100, 100); on a 1920 x 1040 area it fits unchanged, so the window moves to (100, 100) and
    // keeps 800 x 600.
    const QRect fitted = fitInside(outer, availableArea(window, outer.center()), smallestSize(window).grownBy(frame));
    window->move(fitted.topLeft());
    window->resize(fitted.size().shrunkBy(frame));
}

} // namespace

void placeStoredTopLevel(QWidget *window, const QRect &stored, int state)
{
    switch (state) {
    case 1:
        window->showMinimized();
        return;
    case 2:
        // Moving a maximized window would take it out of its maximized state.
        window->showMaximized();
        return;
    // Any state other than 1 or 2 counts as normal.
    default:
        if (window->isMaximized() || window->isMinimized())
            window->showNormal();
        break;
    }
    fitFrame(window, stored);
}

void centreOnScreen(QWidget *window)
{
    const QRect available = availableArea(window, window->geometry().center());
    if (available.isEmpty())
        return;
    // Bounded so the corner never lies left of or above the area; fitFrame then shrinks the
    // window. On a 1920 x 1080 area at the origin, whose centre QRect gives as (959, 539), an 808
    // x 632 outer size puts the corner at (555, 223).
    const QSize outer = window->size().grownBy(frameOf(window)).boundedTo(available.size());
    fitFrame(window, QRect(available.center() - QPoint(outer.width() / 2, outer.height() / 2), window->size()));
}

void showOnMonitor(QWidget *window, QScreen *screen, bool maximized)
{
    // Centring on the chosen screen first makes centreOnScreen pick that screen from the window's
    // centre.
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
    centreOnScreen(window);
    if (maximized)
        window->showMaximized();
    else
        window->show();
}

} // namespace ksbcc
