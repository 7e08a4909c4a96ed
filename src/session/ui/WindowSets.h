#pragma once

#include <QString>

namespace ksbcc {

class GridWindow;
class Master;

// Opens the window set "<name>.kws" of the configuration folder in a new grid window: its
// kind, caption (the name), placement and the cameras still in the tree (a camera whose node
// is gone leaves its cell empty). nullptr when the set is missing or names no grid kind.
GridWindow *openWindowSet(Master &master, const QString &name);

} // namespace ksbcc
