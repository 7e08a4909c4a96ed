/*
 * Converts between twips and pixels using the primary screen's logical DPI. It falls back to 96
 * when there is no GUI application, no screen, or no positive value.
 */
#include "support/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace ksbcc {
namespace {

double dpi(bool horizontal)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *screen = app->primaryScreen()) {
            const double value = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
            if (value > 0)
                return value;
        }
    }
    return 96.0;
}

} // namespace

// At 96 DPI a pixel is 1440 / 96 = 15 twips.
double twipsPerPixelX() { return 1440.0 / dpi(true); }
double twipsPerPixelY() { return 1440.0 / dpi(false); }

std::optional<double> ScreenMetricTwips(int index)
{
    switch (index) {
    case 4: case 6: case 15: case 46: case 5: case 45:
        return 0.0;
    default:
        return std::nullopt;
    }
}

} // namespace ksbcc
