#pragma once

namespace ksbcc {

class Master;
class ServerRefresh;

// Puts the refresh engine behind the main window: the start step after LoadServers, the refresh
// button and F5, the wait pointer, the progress and the two counter panels. The engine is a
// child of the window.
ServerRefresh *installRefresh(Master &master);

} // namespace ksbcc
