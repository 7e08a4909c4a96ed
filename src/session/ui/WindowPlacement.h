#pragma once

#include "session/Measures.h"
#include "session/ScreensFile.h"

#include <QString>

class QMdiSubWindow;
class QWidget;

namespace ksbcc {

// Position and size of a child window inside the window area, in twips, and its state. For a
// window on a monitor of its own, where it stood in the area before it left.
Placement childPlacement(const QMdiSubWindow *window);
// The same for the main window on the screen.
Placement mainPlacement(const QWidget *window);

// Puts a child window where a stored placement says, inside the window area, and shows it in
// the stored state (placeStoredChild).
void applyChildPlacement(QMdiSubWindow *window, const Placement &placement);
// The main window: its state first; unless minimized or maximized, then its position and size,
// on its screen (placeStoredTopLevel).
void applyMainPlacement(QWidget *window, const Placement &placement);

// Where a window on a monitor of its own stands (for the companion file); `detached` is false
// for a window inside the area.
WindowScreen detachedPlace(const QMdiSubWindow *window);
// A window just restored into the area goes to where the companion file says it stood.
void restoreDetachedPlace(QMdiSubWindow *window, const WindowScreen *place);

// What the stored files call a child window: "Viewer", "WinMap", a grid kind ("Sch3x3"),
// or "" for a window of no stored kind.
QString childWindowKind(const QMdiSubWindow *window);

// Qt reads "[*]" in a window title as the modified marker; titles from files keep it literally.
QString plainWindowTitle(const QString &text);
// The title as it was given to plainWindowTitle.
QString plainTitleOf(const QWidget *window);

} // namespace ksbcc
