#include "support/Disposal.h"

#include <QThreadPool>

namespace ksbcc {

namespace {

// One thread, kept (starting one costs milliseconds at the moment the work is dropped), and
// never destroyed, so that no freeing is waited for at exit.
QThreadPool &disposalPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

void runOnDisposalThread(std::function<void()> job)
{
    disposalPool().start(std::move(job));
}

} // namespace ksbcc
