#pragma once

#include <QtGlobal>

namespace ksbcc {

// The cell cursor and bandwidth arithmetic of a grid window's frame clock. One tick serves one
// cell; one cycle visits every cell once.
class FrameClock
{
public:
    explicit FrameClock(int maxVideos);

    // Moves the cursor to the next cell and returns it. When a cycle ends, the kilobits
    // gathered in it become the bandwidth: kilobits / cycle duration (cells x interval).
    int advance(int intervalMs);

    // Adds the size of the picture the current cell last received.
    void addFrameBytes(qint64 bytes);

    int cursor() const { return m_cursor; }
    int maxVideos() const { return m_maxVideos; }
    // Kilobits per second of the last complete cycle; 0 until one has ended.
    int bandwidth() const { return m_bandwidth; }
    int cycleKilobits() const { return m_cycleKilobits; }

private:
    int m_maxVideos;
    int m_cursor = 0;
    int m_bandwidth = 0;
    int m_cycleKilobits = 0;
};

// Rounds to the nearest integer, halves to even.
int roundHalfEven(double value);

// The frame-rate exchange: 1000 / interval and 1000 / rate, both rounded halves to even.
int framesPerSecondForInterval(int intervalMs);
int intervalForFramesPerSecond(int fps);

} // namespace ksbcc
