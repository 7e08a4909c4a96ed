#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace ksbcc {

// One monitor as the placement rules see it: QScreen's name and geometries.
struct ScreenInfo
{
    QString name;
    QRect geometry;  // on the virtual desktop
    QRect available; // without panels and docks
};

// The screen a stored window goes back to: the one of that name, else the one at that index
// (names change when a monitor moves to another port), else -1.
int storedScreenIndex(const QList<ScreenInfo> &screens, const QString &name, int index);

// The screen that takes the windows of a screen that has gone: the remaining one nearest to the
// window's centre (first in the list on a tie); -1 without screens.
int nearestScreenIndex(const QList<ScreenInfo> &screens, const QRect &window);

// A window moved from one screen to another keeps its place relative to the screen's corner,
// held inside the new screen's available area (and shrunk where it does not fit).
QRect moveToScreen(const QRect &window, const QRect &fromScreen, const QRect &toAvailable,
                   const QSize &minimum = QSize());

} // namespace ksbcc
