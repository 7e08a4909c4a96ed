#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace ksbcc {

// Claims the session file for this process for as long as it lives ("<session>.lock"). Two
// instances that share the program folder would otherwise each save their own windows over the
// other's session at closing. Only the instance that holds the claim saves or removes the session;
// a claim left by a process that is gone is taken over. Instances in one process share the claim.
class SessionLock
{
public:
    explicit SessionLock(const QString &sessionPath);
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // Another living process holds the claim. A folder that takes no lock file claims nothing,
    // and the session is then saved as before.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    std::shared_ptr<QLockFile> m_lock;
    bool m_heldElsewhere = false;
};

// What the instance that does not hold the claim tells the operator when it closes, translated.
QString sessionInUseText();
// The same, short enough for the status bar.
QString sessionInUseStatusText();

} // namespace ksbcc
