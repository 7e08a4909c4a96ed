#pragma once

class QMenu;

namespace ksbcc {

class WindowWall;

// The window list under the Arrange entries: every child window, those on monitors of their own
// included (marked), so that none gets lost off-screen; choosing one brings it to the front.
// "Return all windows to the main window" follows while any window stands on its own.
void installWindowList(QMenu *arrangeMenu, WindowWall *wall);

} // namespace ksbcc
