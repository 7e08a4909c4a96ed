#pragma once

#include <QRect>

class QMdiArea;
class QMdiSubWindow;

namespace ksbcc {

// The window area's own placement puts a window that does not fit beside the others outside the
// visible area. New windows without a stored placement cascade from the top left instead, kept
// inside the visible area as far as their size allows.
void cascadeInArea(QMdiSubWindow *window);

// A child window restored from a file (session, window set, viewer file): moved and, where
// needed, shrunk into the window area, then shown in the stored state (0 normal, 1 minimized,
// 2 maximized). A window stored minimized is minimized where it stands: its stored measures are
// those of its icon, and restoring it must give back a window of the size it opened with.
void placeStoredChild(QMdiSubWindow *window, const QRect &stored, int state);

// Arrange -> Tile / Cascade over the visible, not minimized windows, each kept at a size that
// shows its whole content and inside the window area.
void tileWindows(QMdiArea *area, bool horizontal);
void cascadeWindows(QMdiArea *area);

} // namespace ksbcc
