#pragma once

namespace ksbcc {

class Master;
class TreeDispatch;
class VideoDesk;

// Hooks the tree dispatch into the main window: the tree's double-click, Enter, clicks, the
// camera menu's entries and drops on the window area. Grid and viewer windows open through the
// video desk (nullptr: those nodes do nothing).
TreeDispatch *installAdminExtensions(Master &master, VideoDesk *video);

} // namespace ksbcc
