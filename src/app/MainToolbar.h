#pragma once

#include "support/ui/KeyedToolbar.h"

namespace ksbcc {

// The main tool bar mToolbar with its buttons, left to right.
void buildMainToolbar(KeyedToolbar &bar);
// The server tool bar sToolbar under the tree.
void buildServerToolbar(KeyedToolbar &bar);

} // namespace ksbcc
