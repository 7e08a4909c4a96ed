#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>

namespace ksbcc {

// Reads larger than this count as unreadable.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

enum class FileAccess { Default, OwnerOnly };

// True when the named path is a file whose size can be read.
bool FileExists(const QString &path);

// What reading a whole file gave. A missing file is no error (missing, with no reason); a file
// that is there but cannot be read (no permission, a folder, an I/O error, too large) says why.
struct FileRead {
    QByteArray data;
    bool ok = false;
    bool missing = false;
    QString error;
};
FileRead readFileWithReason(const QString &path, qint64 maxBytes = kMaxFileBytes);

// The whole file, one character per byte; "" when it cannot be read or is too large.
QString ReadWholeFile(const QString &path);
// The whole file as bytes; empty when it cannot be read. ok (when given) tells an empty file
// from a failed read.
QByteArray ReadBytesFile(const QString &path, bool *ok = nullptr, qint64 maxBytes = kMaxFileBytes);

// Replace the file atomically: either the new content is in place or the old file is untouched.
// OwnerOnly files (they hold credentials) are created readable by their owner only.
bool WriteWholeFile(const QString &path, const QString &content, FileAccess access = FileAccess::Default);
bool WriteBytesFile(const QString &path, const QByteArray &data, FileAccess access = FileAccess::Default);

// A name that stays one plain entry inside its folder: no folder separators, no NUL,
// not "." or "..", not empty.
bool isPlainFileName(const QString &name);

// Holds "<path>.lock" (owner-only) while a read-change-write of the file runs, so that two
// instances sharing the folder take turns. Waits a few seconds for the other; when the lock cannot
// be had (a folder that takes no new files, a holder that hangs) the caller goes ahead unguarded,
// as before, and the log names the holder. An edit takes milliseconds: a lock older than
// kEditLockStaleMs is left over from a holder that is gone, also one on another host, whose
// process cannot be looked for.
constexpr int kEditLockStaleMs = 30 * 1000;
class FileEditLock
{
public:
    explicit FileEditLock(const QString &path);
    bool isLocked() const { return m_lock.isLocked(); }
    // Who held the lock when it could not be had ("" when it was had, or names no one).
    QString holder() const { return m_holder; }

private:
    QLockFile m_lock;
    QString m_holder;
};

// Who holds a lock file, for the operator: "process 4711 of ksbcc on host depot-2"; "" when the
// file names no one.
QString lockHolderText(const QLockFile &lock);

// Deletes a file; a missing file is no error.
bool DeleteFile(const QString &path);

} // namespace ksbcc
