#pragma once

namespace ksbcc {

class Master;
class VideoDesk;

// Gives the main window its video desk: the camera list's "Show selected cameras" button and
// the "Multiple Viewers" nodes open grid windows through it.
VideoDesk *installVideoExtensions(Master &master);

} // namespace ksbcc
