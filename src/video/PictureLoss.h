#pragma once

#include <QtGlobal>

namespace ksbcc {

// Whether a camera shown in a window has lost its picture, told once per loss and once per
// return. A loss is a long one: no picture for lostAfterMs while the window kept asking, so a
// picture that is merely late or a cell that flickers raises nothing. The return needs pictures
// coming for backAfterMs, so a camera that sends one picture between failures stays lost.
// Times are milliseconds of any monotonic clock, passed in so the logic runs on a test's clock.
class PictureLoss
{
public:
    static constexpr qint64 lostAfterMs = 10000;
    static constexpr qint64 backAfterMs = 5000;
    // Requests without a picture before the time counts: a paused cell is not a lost one.
    static constexpr int lostAfterTries = 3;

    enum class Change { None, Lost, Back };

    // Another camera (or none): nothing is lost, the time counts from now, nothing is told.
    void restart(qint64 nowMs);
    Change pictureArrived(qint64 nowMs);
    // `triesWithoutPicture`: requests the window made since the last picture.
    Change check(qint64 nowMs, int triesWithoutPicture);

    bool lost() const { return m_lost; }

private:
    qint64 m_lastPicture = 0;
    qint64 m_backSince = -1; // the first picture after the loss, while they keep coming
    bool m_lost = false;
};

} // namespace ksbcc
