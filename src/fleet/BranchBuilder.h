#pragma once

#include "fleet/ServerBranch.h"
#include "protocol/HttpTypes.h"
#include "protocol/StatusReport.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <deque>

namespace ksbcc {

// Builds servers' branches on a worker thread as their reports come in: the GUI thread is the
// bottleneck of a large refresh and a branch is pure text work. One worker and one queue, so
// branches come back in the order their reports went in.
class BranchBuilder : public QObject
{
    Q_OBJECT
public:
    struct Built {
        int index;
        ServerBranch branch;
    };

    explicit BranchBuilder(QObject *parent = nullptr);
    ~BranchBuilder() override;

    // `reply` is the server's status 200 reply, parsed into `report` (which holds what an address
    // look-up found) on the worker; `index` comes back with the branch.
    void build(int index, const QString &serverKey, const StatusReport &report, const HttpResponse &reply);
    // Branches built since the last call, none from before the last cancel().
    QList<Built> takeBuilt();
    // Forgets every report not built yet and every branch not taken: their refresh is over.
    void cancel();

signals:
    // Branches are waiting in takeBuilt(); emitted in the thread the builder lives in.
    void ready();

private:
    struct Job {
        quint64 generation;
        int index;
        QString serverKey;
        StatusReport report;
        HttpResponse reply;
    };
    void drain();

    QThreadPool m_pool;
    QMutex m_lock; // guards everything below
    std::deque<Job> m_jobs;
    QList<Built> m_built;
    quint64 m_generation = 0;
    bool m_draining = false; // a task of m_pool is taking jobs
    // The worker's own: texts shared by the branches of one refresh.
    SharedTexts m_texts;
    quint64 m_textsGeneration = 0;
};

} // namespace ksbcc
