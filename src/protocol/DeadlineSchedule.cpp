#include "protocol/DeadlineSchedule.h"

#include <QTimerEvent>

#include <limits>

namespace ksbcc {

DeadlineSchedule::DeadlineSchedule()
{
    m_clock.start();
}

std::shared_ptr<DeadlineSchedule> DeadlineSchedule::create()
{
    return std::shared_ptr<DeadlineSchedule>(new DeadlineSchedule);
}

DeadlineSchedule::~DeadlineSchedule()
{
    for (auto &entry : m_due)
        entry.second->m_scheduled = false;
}

void DeadlineSchedule::set(DeadlineOwner *owner, qint64 dueMs)
{
    clear(owner);
    owner->m_entry = m_due.emplace(dueMs, owner);
    owner->m_scheduled = true;
    arm();
}

void DeadlineSchedule::clear(DeadlineOwner *owner)
{
    if (!owner->m_scheduled)
        return;
    // The timer stays: when it fires early it finds nothing due and waits on.
    m_due.erase(owner->m_entry);
    owner->m_scheduled = false;
}

void DeadlineSchedule::arm()
{
    if (m_due.empty())
        return;
    const qint64 earliest = m_due.begin()->first;
    // A timer due sooner stays and waits on when it fires.
    if (m_timer.isActive() && m_timerDueMs <= earliest)
        return;
    m_timerDueMs = earliest;
    // Precise: a coarse timer may end a 10 s phase half a second early.
    const qint64 left = qBound<qint64>(0, earliest - now(), qint64(std::numeric_limits<int>::max()));
    m_timer.start(int(left), Qt::PreciseTimer, this);
}

void DeadlineSchedule::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    // An owner may drop the last hold on the schedule: it goes once this returns.
    const std::shared_ptr<DeadlineSchedule> keep = shared_from_this();
    const qint64 time = now();
    while (!m_due.empty() && m_due.begin()->first <= time) {
        DeadlineOwner *owner = m_due.begin()->second;
        m_due.erase(m_due.begin());
        owner->m_scheduled = false;
        // Armed before each handler: one that waits in a local event loop must not hold up the
        // deadlines after its own. Once armed for the earliest, this costs nothing more.
        arm();
        owner->deadlineReached();
    }
    // The timer may still be set for a time handled by now: set it for what is left.
    m_timer.stop();
    arm();
}

} // namespace ksbcc
