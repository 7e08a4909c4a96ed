#pragma once

#include <QDialog>

#include <optional>

class QSlider;

namespace ksbcc {

// Frame rate of one grid window, 1 to 25 pictures per second shared by all its cells.
class ClockTimer : public QDialog
{
    Q_OBJECT
public:
    explicit ClockTimer(int framesPerSecond, QWidget *parent = nullptr);

    int framesPerSecond() const;
    void setFramesPerSecond(int fps);
    // The frame clock interval for the chosen rate (7 fps -> 143 ms).
    int intervalMs() const;

    // The exchange a grid window runs: shows the dialog modal for its current interval and
    // gives the new interval when closed with OK.
    static std::optional<int> askInterval(int currentIntervalMs, QWidget *parent);

private:
    QSlider *m_fps;
};

} // namespace ksbcc
