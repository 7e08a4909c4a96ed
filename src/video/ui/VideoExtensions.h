#pragma once

namespace ksbcc {

class Master;
class VideoDesk;

// Gives the main window its video desk: the camera list's "Show selected cameras" button and
// the "Multiple Viewers" nodes open grid windows through it.
void installVideoExtensions(Master &master);

// The main window's video desk (nullptr before installVideoExtensions).
VideoDesk *videoDesk(const Master &master);

} // namespace ksbcc
