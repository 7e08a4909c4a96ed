#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace ksbcc {

// The main window restored from a file: shown in the stored state (0 normal, 1 minimized,
// 2 maximized); a normal one is moved and, where needed, shrunk onto the available area of the
// screen it was stored on (frame included), so it never opens partly off-screen.
void placeStoredTopLevel(QWidget *window, const QRect &stored, int state);

// A window about to be shown for the first time: its size kept within the available area of
// its screen, and centred there.
void centreOnScreen(QWidget *window);

// "--screen N": a window about to be shown, centred on that monitor and shown there, maximized
// when asked (a viewer on a kiosk monitor). Without a monitor, centred where it is.
void showOnMonitor(QWidget *window, QScreen *screen, bool maximized);

} // namespace ksbcc
