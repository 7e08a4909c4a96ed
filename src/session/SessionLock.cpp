/*
 * Holds the session's lock file for the life of this process's SessionLock objects. The first one
 * for a path takes the file lock and starts a timer that keeps its time stamp fresh. Later ones
 * share it through a process-wide table of weak pointers, and the lock and timer go when the last
 * sharer is destroyed.
 */
#include "session/SessionLock.h"

#include "support/Files.h"
#include "support/PrivateFiles.h"
#include "support/Translate.h"

#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QTimer>

#include <sys/time.h>

namespace ksbcc {

// The claim of one session file, shared by the instances of one process.
struct SessionClaim {
    explicit SessionClaim(const QString &path) : lock(path) {}
    QLockFile lock;
    QTimer renewal;
};

namespace {

QMutex g_claimsMutex;
QHash<QString, std::weak_ptr<SessionClaim>> g_claims;

} // namespace

SessionLock::SessionLock(const QString &sessionPath)
    : m_lockPath(sessionPath + QStringLiteral(".lock"))
{
    claim();
}

SessionLock::~SessionLock() = default;

void SessionLock::claim()
{
    QMutexLocker locker(&g_claimsMutex);
    // A claim still alive elsewhere in this process is shared instead of locking the same file
    // twice.
    if (std::shared_ptr<SessionClaim> held = g_claims.value(m_lockPath).lock()) {
        m_claim = std::move(held);
        m_heldElsewhere = false;
        m_holder.clear();
        return;
    }
    auto claim = std::make_shared<SessionClaim>(m_lockPath);
    claim->lock.setStaleLockTime(kSessionLockStaleMs);
    // No waiting: a lock held by a living process fails at once, while a stale one is removed and
    // taken.
    if (claim->lock.tryLock(0)) {
        makeOwnerOnly(m_lockPath);
        const QString path = m_lockPath;
        claim->renewal.setInterval(kSessionLockRenewMs);
        // Touching the file's modification time keeps the lock younger than the stale time, so
        // other processes do not take it over.
        QObject::connect(&claim->renewal, &QTimer::timeout, &claim->renewal, [path] { ::utimes(QFile::encodeName(path).constData(), nullptr); });
        claim->renewal.start();
        g_claims.insert(m_lockPath, claim);
        m_claim = std::move(claim);
        m_heldElsewhere = false;
        m_holder.clear();
    } else {
        // Only LockFailedError counts as held elsewhere; any other error claims nothing, and
        // saving goes on as before.
        m_heldElsewhere = claim->lock.error() == QLockFile::LockFailedError;
        m_holder = m_heldElsewhere ? lockHolderText(claim->lock) : QString();
    }
}

bool SessionLock::heldElsewhere()
{
    if (m_heldElsewhere)
        claim();
    return m_heldElsewhere;
}

void SessionLock::renew()
{
    if (m_claim)
        ::utimes(QFile::encodeName(m_lockPath).constData(), nullptr);
}

QString sessionInUseText(const QString &holder)
{
    const QString text = Translate(QStringLiteral("Another instance of the program is using this program folder: this one will not save its windows for the next session."));
    return holder.isEmpty() ? text : text + u'\n' + Translate(QStringLiteral("It is held by")) + u' ' + holder + u'.';
}

QString sessionInUseStatusText(const QString &holder)
{
    const QString text = Translate(QStringLiteral("Another instance holds the session: this one will not save it"));
    return holder.isEmpty() ? text : text + QStringLiteral(" (") + holder + u')';
}

} // namespace ksbcc
