/*
 * Turns status replies into server branches on a single pool thread. build() queues a job stamped
 * with the current generation and starts drain() only when no drain task is running. drain()
 * parses and builds outside the lock, then appends the branch to m_built unless cancel() has
 * raised the generation in the meantime. The GUI thread collects the results with takeBuilt() once
 * ready() arrives.
 */
#include "fleet/BranchBuilder.h"

namespace ksbcc {

BranchBuilder::BranchBuilder(QObject *parent)
    : QObject(parent)
{
    // One thread keeps the jobs in order and leaves m_texts and m_textsGeneration to a single
    // thread.
    m_pool.setMaxThreadCount(1);
}

BranchBuilder::~BranchBuilder()
{
    cancel();
    m_pool.waitForDone(); // the task reads this object's members
}

void BranchBuilder::build(int index, const QString &serverKey, const StatusReport &report,
                          const HttpResponse &reply)
{
    QMutexLocker locker(&m_lock);
    m_jobs.push_back({m_generation, index, serverKey, report, reply});
    // The flag is set and cleared under the same lock, so a job pushed just as drain() finds the
    // queue empty starts a fresh task.
    if (!m_draining) {
        m_draining = true;
        m_pool.start([this] { drain(); });
    }
}

QList<BranchBuilder::Built> BranchBuilder::takeBuilt()
{
    QMutexLocker locker(&m_lock);
    return std::exchange(m_built, {});
}

void BranchBuilder::cancel()
{
    QMutexLocker locker(&m_lock);
    // A job already being built sees the new generation when it relocks and drops its branch.
    ++m_generation;
    m_jobs.clear();
    m_built.clear();
}

void BranchBuilder::drain()
{
    for (;;) {
        QMutexLocker locker(&m_lock);
        if (m_jobs.empty()) {
            m_draining = false;
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        locker.unlock();

        // The first job of a new generation drops the texts kept for the previous refresh.
        if (job.generation != m_textsGeneration) {
            m_texts.clear();
            m_textsGeneration = job.generation;
        }
        parseStatusReply(job.report, 200, job.reply.headerBlock, job.reply.text(), ParseAll);
        job.reply = HttpResponse(); // the body, parsed, is not needed any more
        Built built{job.index, buildServerBranch(job.serverKey, job.report, &m_texts)};
        locker.relock();
        if (job.generation != m_generation)
            continue;
        const bool first = m_built.isEmpty();
        m_built.append(std::move(built));
        locker.unlock();
        // One notice for a run of branches: the GUI thread takes them all at once.
        if (first)
            QMetaObject::invokeMethod(this, &BranchBuilder::ready, Qt::QueuedConnection);
    }
}

} // namespace ksbcc
