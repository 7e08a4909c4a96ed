#pragma once

#include <QIcon>

namespace ksbcc {

// The program's own icon in every size the desktop installs (16 to 256 pixels), from the
// resources, so windows show the same picture as the menu entry.
QIcon programIcon();

} // namespace ksbcc
