#pragma once

#include <optional>

namespace ksbcc {

// Positions and sizes in files are twips (1440 per inch); on screen 1440 / logical DPI per pixel.
double twipsPerPixelX();
double twipsPerPixelY();

// Window-system metrics in twips. There is no separate caption bar inside our windows, so the
// known metrics are 0 here; an unknown index gives no value.
std::optional<double> ScreenMetricTwips(int index);

} // namespace ksbcc
