#pragma once

#include <QString>

#include <memory>

namespace ksbcc {

// Claims the session file for this process for as long as it lives ("<session>.lock", owner-only).
// Two instances that share the program folder would otherwise each save their own windows over
// the other's session at closing. Only the instance that holds the claim saves or removes the
// session. A claim is taken over when its holder is gone: a process of this host that no longer
// runs, or a claim not renewed for kSessionLockStaleMs (its holder, perhaps on another host whose
// processes cannot be looked for, crashed). The holder renews it every kSessionLockRenewMs.
// Instances in one process share the claim.
constexpr int kSessionLockStaleMs = 10 * 60 * 1000;
constexpr int kSessionLockRenewMs = 60 * 1000;

struct SessionClaim;

class SessionLock
{
public:
    explicit SessionLock(const QString &sessionPath);
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // Another living process holds the claim. Asks again when it was held elsewhere: a claim
    // whose holder has since gone is taken over now. A folder that takes no lock file claims
    // nothing, and the session is then saved as before.
    bool heldElsewhere();
    // Who holds the claim when another process does ("" otherwise), for the operator.
    QString holder() const { return m_holder; }
    // Marks the claim as alive now (the timer does this; public for the tests).
    void renew();

private:
    void claim();

    QString m_lockPath;
    std::shared_ptr<SessionClaim> m_claim;
    bool m_heldElsewhere = false;
    QString m_holder;
};

// What the instance that does not hold the claim tells the operator when it closes, translated,
// with the holder when known.
QString sessionInUseText(const QString &holder = QString());
// The same, short enough for the status bar.
QString sessionInUseStatusText(const QString &holder = QString());

} // namespace ksbcc
