#pragma once

namespace ksbcc {

class Master;
struct StartOptions;

// The start options that act on video windows, run as the last steps of the start sequence:
// the window sets named on the command line open (each on its monitor, full screen where asked),
// then the first grid window goes full screen.
void installVideoStartOptions(Master &master, const StartOptions &options);

} // namespace ksbcc
