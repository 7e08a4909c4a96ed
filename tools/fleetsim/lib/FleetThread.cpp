/*
 * Runs a Fleet on its own QThread, with a bare QObject moved there as the target of every queued
 * call. start waits until the fleet has started and its addresses and look-up URL are copied.
 * withFleet waits while a job runs there. stop deletes the fleet and the context on that thread,
 * then quits and joins it.
 */
#include "FleetThread.h"

#include "Fleet.h"
#include "SimServer.h"

#include <QThread>

namespace fleetsim {

FleetThread::FleetThread() = default;

FleetThread::~FleetThread()
{
    stop();
}

bool FleetThread::start(const FleetSpec &description, QString *error)
{
    // A second start tears down the earlier fleet first, so one object never owns two threads.
    stop();
    m_thread = new QThread;
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    bool ok = false;
    QString err;
    // BlockingQueuedConnection makes this thread wait until the lambda has run, so the locals
    // captured by reference are set when read below; calling from the fleet's own thread would
    // deadlock.
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_fleet = new Fleet;
            ok = m_fleet->start(description, &err);
            for (const SimServer *s : m_fleet->servers())
                m_addresses << s->address();
            m_lookupUrl = m_fleet->lookupUrl();
        },
        Qt::BlockingQueuedConnection);
    if (error)
        *error = err;
    return ok;
}

void FleetThread::withFleet(const std::function<void(Fleet &)> &job)
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_context, [this, &job] { job(*m_fleet); }, Qt::BlockingQueuedConnection);
}

void FleetThread::stop()
{
    // Returns at once when nothing runs, so repeated calls, including the destructor's, do
    // nothing.
    if (!m_thread)
        return;
    Fleet *fleet = m_fleet;
    QObject *context = m_context;
    QMetaObject::invokeMethod(m_context, [fleet, context] { delete fleet; delete context; },
                              Qt::BlockingQueuedConnection);
    m_context = nullptr;
    m_fleet = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_addresses.clear();
}

} // namespace fleetsim
