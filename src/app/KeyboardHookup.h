#pragma once

namespace ksbcc {

class Master;

// The main window's keys beyond F5: Ctrl+F finds in the tree, F1 opens the Help drop-down,
// Ctrl+Q closes as the window's close control does, Ctrl+O and Ctrl+S open a viewer file and
// save the active window set, and on the tree Insert, Alt+Return and Delete add, edit and
// remove a server. Each is a QShortcut child of the window named
// "<what>Shortcut".
void installKeyboard(Master &master);

} // namespace ksbcc
