/*
 * Tracks one camera's picture loss from calls its owner makes: pictureArrived on each picture,
 * check on each failed request, restart for a new camera. Each returns a Change only on the call
 * that flips m_lost.
 */
#include "video/PictureLoss.h"

namespace ksbcc {

void PictureLoss::restart(qint64 nowMs)
{
    m_lastPicture = nowMs;
    m_backSince = -1;
    m_lost = false;
}

PictureLoss::Change PictureLoss::pictureArrived(qint64 nowMs)
{
    m_lastPicture = nowMs;
    if (!m_lost)
        return Change::None;
    if (m_backSince < 0)
        m_backSince = nowMs;
    // Pictures must keep arriving for backAfterMs from m_backSince. For example, the first picture
    // at 20000 counts as back at 25000 or later.
    if (nowMs - m_backSince < backAfterMs)
        return Change::None;
    m_lost = false;
    m_backSince = -1;
    return Change::Back;
}

PictureLoss::Change PictureLoss::check(qint64 nowMs, int triesWithoutPicture)
{
    if (triesWithoutPicture < lostAfterTries)
        return Change::None;
    if (m_lost) {
        // The pictures stopped again before they counted as back.
        m_backSince = -1;
        return Change::None;
    }
    // A loss needs enough failed tries and also lostAfterMs since the latest picture.
    if (nowMs - m_lastPicture < lostAfterMs)
        return Change::None;
    m_lost = true;
    return Change::Lost;
}

} // namespace ksbcc
