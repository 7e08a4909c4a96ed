#pragma once

#include <QString>
#include <QtGlobal>

namespace ksbcc {

// The frozen-cell watchdog of one grid cell. The frame clock serves a cell once per cycle; a
// cell that has been served three times since its last picture (and for at least a couple of
// seconds, so a fast window never flickers) is frozen: it shows how old its picture is. Times
// are milliseconds of any monotonic clock, passed in so that the logic runs on a test's clock.
class FrameWatch
{
public:
    static constexpr int frozenTurns = 3;
    static constexpr qint64 minimumAgeMs = 2000;
    // A request still open this long on a frozen cell is given up and sent again.
    static constexpr qint64 stalledRequestMs = 5000;

    // A new address (or none): the age counts from now.
    void restart(qint64 nowMs);
    // The frame clock asked the cell for its next picture.
    void served(qint64 nowMs);
    void pictureArrived(qint64 nowMs);
    // A request went out (its start time decides when it counts as stalled).
    void requestSent(qint64 nowMs);

    bool frozen(qint64 nowMs) const;
    // Milliseconds since the last picture (or since restart when none came).
    qint64 ageMs(qint64 nowMs) const;
    // True when the open request of a frozen cell should be dropped for a fresh one.
    bool requestStalled(qint64 nowMs, bool requestOpen) const;
    int turnsWithoutPicture() const { return m_turns; }

private:
    qint64 m_since = 0;
    qint64 m_requestSent = -1;
    int m_turns = 0;
};

// Milliseconds of the program's clock (Clock::instance()), what the cells pass to their watch.
qint64 watchClockMs();

// "No signal for 12 s"; minutes from two minutes on, hours from two hours on.
QString noSignalText(qint64 ageMs);

} // namespace ksbcc
