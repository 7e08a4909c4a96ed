/*
 * Keeps each watched cell's last picture time and records the longest gap between pictures since
 * takeLongestMs() last ran.
 */
#include "PictureGaps.h"

#include "video/ui/VideoStreamControl.h"

#include <utility>

namespace fieldcheck {

PictureGaps::PictureGaps()
{
    m_clock.start();
}

void PictureGaps::watch(ksbcc::VideoStreamControl *cell)
{
    // A gap opens at watch time, so a cell that never shows a picture still counts.
    m_last.insert(cell, m_clock.elapsed());
    connect(cell, &ksbcc::VideoStreamControl::pictureShown, this, [this, cell] {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last.value(cell));
        m_last.insert(cell, now);
    });
}

qint64 PictureGaps::takeLongestMs()
{
    const qint64 now = m_clock.elapsed();
    qint64 longest = m_longest;
    for (const qint64 last : std::as_const(m_last))
        longest = qMax(longest, now - last);
    // Only closed gaps are cleared; open gaps keep their start times into the next period.
    m_longest = 0;
    return longest;
}

} // namespace fieldcheck
