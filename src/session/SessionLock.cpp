#include "session/SessionLock.h"

#include "support/Translate.h"

#include <QHash>
#include <QLockFile>
#include <QMutex>

namespace ksbcc {

namespace {

QMutex g_claimsMutex;
QHash<QString, std::weak_ptr<QLockFile>> g_claims;

} // namespace

SessionLock::SessionLock(const QString &sessionPath)
{
    const QString lockPath = sessionPath + QStringLiteral(".lock");
    QMutexLocker locker(&g_claimsMutex);
    if (std::shared_ptr<QLockFile> held = g_claims.value(lockPath).lock()) {
        m_lock = std::move(held);
        return;
    }
    auto lock = std::make_shared<QLockFile>(lockPath);
    // Held for the life of the process: never stale by age, only when its holder is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        g_claims.insert(lockPath, lock);
        m_lock = std::move(lock);
    } else {
        m_heldElsewhere = lock->error() == QLockFile::LockFailedError;
    }
}

SessionLock::~SessionLock() = default;

QString sessionInUseText()
{
    return Translate(QStringLiteral("Another instance of the program is using this program folder: this one will not save its windows for the next session."));
}

QString sessionInUseStatusText()
{
    return Translate(QStringLiteral("Another instance holds the session: this one will not save it"));
}

} // namespace ksbcc
