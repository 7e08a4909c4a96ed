/*
 * Counts frame-clock turns since a cell's last picture and measures its age; restart and
 * pictureArrived reset the count, the age origin and the request time alike.
 */
#include "video/FrameWatch.h"

#include "support/Clock.h"
#include "support/Translate.h"

#include <limits>

namespace ksbcc {

void FrameWatch::restart(qint64 nowMs)
{
    m_since = nowMs;
    m_turns = 0;
    // -1 means no request sent, so requestStalled stays false until requestSent runs again.
    m_requestSent = -1;
}

void FrameWatch::served(qint64 nowMs)
{
    Q_UNUSED(nowMs)
    if (m_turns < std::numeric_limits<int>::max())
        ++m_turns;
}

void FrameWatch::pictureArrived(qint64 nowMs)
{
    m_since = nowMs;
    m_turns = 0;
    m_requestSent = -1;
}

void FrameWatch::requestSent(qint64 nowMs)
{
    m_requestSent = nowMs;
}

bool FrameWatch::frozen(qint64 nowMs) const
{
    return m_turns >= frozenTurns && ageMs(nowMs) >= minimumAgeMs;
}

qint64 FrameWatch::ageMs(qint64 nowMs) const
{
    // Clamped to 0 when now is earlier than the last reset.
    return qMax<qint64>(0, nowMs - m_since);
}

bool FrameWatch::requestStalled(qint64 nowMs, bool requestOpen) const
{
    return requestOpen && m_requestSent >= 0 && frozen(nowMs) && nowMs - m_requestSent >= stalledRequestMs;
}

qint64 watchClockMs()
{
    return Clock::instance().nowMs();
}

QString noSignalText(qint64 ageMs)
{
    // Example: 300000 ms is 300 s, at least 120, so it shows 300 / 60 = 5 min.
    const qint64 seconds = qMax<qint64>(0, ageMs) / 1000;
    if (seconds < 120)
        return Translate(QStringLiteral("No signal for %1 s")).arg(seconds);
    if (seconds < 2 * 3600)
        return Translate(QStringLiteral("No signal for %1 min")).arg(seconds / 60);
    return Translate(QStringLiteral("No signal for %1 h")).arg(seconds / 3600);
}

} // namespace ksbcc
