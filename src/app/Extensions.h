#pragma once

namespace ksbcc {

class Master;

// Hooks every area into the main window: start steps, refresh engine, tree actions, session.
// Each area adds one call here.
void installExtensions(Master &master);

} // namespace ksbcc
