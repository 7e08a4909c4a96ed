#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

#include <map>
#include <memory>

namespace ksbcc {

// Something with at most one deadline at a time on a DeadlineSchedule.
class DeadlineOwner
{
public:
    // The deadline is off the schedule by now; the owner may set a new one, delete itself or
    // other owners, drop its hold on the schedule or run a local event loop.
    virtual void deadlineReached() = 0;

protected:
    virtual ~DeadlineOwner() = default;

private:
    friend class DeadlineSchedule;
    std::multimap<qint64, DeadlineOwner *>::iterator m_entry;
    bool m_scheduled = false;
};

// The deadlines of many owners behind one precise timer, armed for the earliest: a timer per
// owner would make each start and stop walk Qt's list of timers, one per request in flight.
// Owners reach their deadlines in order of time (in order of setting for equal times).
// Held by shared pointers (its owners' and whoever hands it out), so it outlives them all.
class DeadlineSchedule : public QObject, public std::enable_shared_from_this<DeadlineSchedule>
{
    Q_OBJECT
public:
    static std::shared_ptr<DeadlineSchedule> create();
    ~DeadlineSchedule() override;

    // Milliseconds on the schedule's own monotonic clock.
    qint64 now() const { return m_clock.elapsed(); }
    // Replaces the owner's deadline, if any.
    void set(DeadlineOwner *owner, qint64 dueMs);
    void clear(DeadlineOwner *owner);
    bool isSet(const DeadlineOwner *owner) const { return owner->m_scheduled; }
    qint64 due(const DeadlineOwner *owner) const { return owner->m_entry->first; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    DeadlineSchedule();
    void arm();

    std::multimap<qint64, DeadlineOwner *> m_due;
    QBasicTimer m_timer;
    qint64 m_timerDueMs = 0; // when m_timer fires
    QElapsedTimer m_clock;
};

} // namespace ksbcc
