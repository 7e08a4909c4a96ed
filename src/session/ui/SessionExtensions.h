#pragma once

namespace ksbcc {

class Master;

// Sessions, window sets, viewer files and the bandwidth status: the closing question's Yes, the
// LoadSession and OpenKSBCC start steps, the "savwin" menu and the Status timer.
void installSessionExtensions(Master &master);

} // namespace ksbcc
