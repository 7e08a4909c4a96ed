#include "video/FrameClock.h"

#include <cmath>
#include <limits>

namespace ksbcc {

int roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value); // default rounding mode: to nearest, ties to even
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

FrameClock::FrameClock(int maxVideos)
    : m_maxVideos(qMax(0, maxVideos))
{
}

int FrameClock::advance(int intervalMs)
{
    ++m_cursor;
    if (m_cursor > m_maxVideos) {
        m_cursor = 0;
        // One cycle lasts cells x interval; dividing by the highest index instead would
        // overstate every window's bandwidth.
        const double seconds = (qMax(1, intervalMs) / 1000.0) * (m_maxVideos + 1);
        m_bandwidth = roundHalfEven(m_cycleKilobits / seconds);
        m_cycleKilobits = 0;
    }
    return m_cursor;
}

void FrameClock::addFrameBytes(qint64 bytes)
{
    if (bytes <= 0)
        return;
    m_cycleKilobits = roundHalfEven(m_cycleKilobits + bytes * 8.0 / 1024.0);
}

int framesPerSecondForInterval(int intervalMs)
{
    if (intervalMs <= 0)
        return 0;
    return roundHalfEven(1000.0 / intervalMs);
}

int intervalForFramesPerSecond(int fps)
{
    if (fps <= 0)
        return 1000;
    return roundHalfEven(1000.0 / fps);
}

} // namespace ksbcc
