#pragma once

class QMdiSubWindow;

namespace ksbcc {

// The window area's own placement puts a window that does not fit beside the others outside the
// visible area. New windows without a stored placement cascade from the top left instead, kept
// inside the visible area as far as their size allows.
void cascadeInArea(QMdiSubWindow *window);

} // namespace ksbcc
