/*
 * Reads and writes whole files and logs each failure. Reads are bounded by a byte limit and tell a
 * missing file apart from one that cannot be read. Writes go through QSaveFile, so the old file
 * stays until the new content is checked on disk and committed. ReadWholeFile and WriteWholeFile
 * convert text through the single-byte code page.
 */
#include "support/Files.h"

#include "support/Logging.h"

#include "support/Codepage.h"
#include "support/PrivateFiles.h"
#include "support/Translate.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ksbcc {

bool FileExists(const QString &path)
{
    // An empty path is never a file, and neither is a directory of that name.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

FileRead readFileWithReason(const QString &path, qint64 maxBytes)
{
    FileRead result;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // Only a path that is not there is missing; one we may not look at exists for all we know.
        struct stat info {};
        // errno is read straight after stat fails, before any other call can change it.
        result.missing = path.isEmpty()
            || (::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR));
        if (!result.missing) {
            result.error = file.errorString();
            qCWarning(lcFiles).noquote() << "cannot read" << path << '-' << result.error;
        }
        return result;
    }
    // Read one byte past the bound so that a file that grows while we read is caught too. In
    // pieces, because QIODevice::read(n) reserves all n bytes up front and keeps them reserved.
    QByteArray data;
    // The buffer starts at the file size capped at maxBytes, plus one: a 10-byte file with
    // maxBytes 4 reserves 5. A sequential device reports no usable size and starts at one byte.
    data.reserve(qBound<qint64>(0, file.isSequential() ? 0 : file.size(), maxBytes) + 1);
    char piece[64 * 1024];
    while (data.size() <= maxBytes) {
        // Each piece asks only for what is left up to maxBytes+1. With maxBytes 100 and 100 bytes
        // read, the next read asks for 1, and the loop ends.
        const qint64 got = file.read(piece, qMin<qint64>(sizeof piece, maxBytes + 1 - data.size()));
        if (got < 0) {
            result.error = file.errorString();
            return result;
        }
        if (got == 0)
            break;
        data.append(piece, got);
    }
    // Holding that extra byte means the file is over the limit, so the data read is dropped and ok
    // stays false.
    if (data.size() > maxBytes) {
        result.error = Translate(QStringLiteral("the file is larger than %1")).arg(QLocale::c().formattedDataSize(maxBytes, 0));
        return result;
    }
    result.ok = true;
    qCDebug(lcFiles).noquote() << "read" << path << data.size() << "bytes";
    result.data = std::move(data);
    return result;
}

QByteArray ReadBytesFile(const QString &path, bool *ok, qint64 maxBytes)
{
    FileRead read = readFileWithReason(path, maxBytes);
    if (ok)
        *ok = read.ok;
    return std::move(read.data);
}

QString ReadWholeFile(const QString &path)
{
    return fromSingleByte(ReadBytesFile(path));
}

namespace {

bool hasSizeOnDisk(const QFileDevice &file, qint64 size)
{
    struct stat info {};
    return ::fstat(file.handle(), &info) == 0 && info.st_size == size;
}

} // namespace

bool WriteBytesFile(const QString &path, const QByteArray &data, FileAccess access)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcFiles).noquote() << "cannot write" << path << '-' << file.errorString();
        return false;
    }
    if (access == FileAccess::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile commits a file cut short by a full disk as if it were whole: a short write is
    // not an error to it, and neither is a failed flush. Check what reached the disk instead.
    if (file.write(data) != data.size() || !file.flush() || !hasSizeOnDisk(file, data.size())
        || ::fsync(file.handle()) != 0) {
        qCWarning(lcFiles).noquote() << "cannot write" << path << '-' << file.errorString();
        // Cancelling discards the temporary file, so the file at path keeps its previous content.
        file.cancelWriting();
        return false;
    }
    const bool committed = file.commit();
    if (committed)
        qCDebug(lcFiles).noquote() << "wrote" << path << data.size() << "bytes";
    else
        qCWarning(lcFiles).noquote() << "cannot write" << path << '-' << file.errorString();
    // Only after the commit does path name the new file, so its permissions are tightened then.
    if (committed && access == FileAccess::OwnerOnly)
        makeOwnerOnly(path);
    return committed;
}

bool WriteWholeFile(const QString &path, const QString &content, FileAccess access)
{
    return WriteBytesFile(path, toSingleByte(content), access);
}

FileEditLock::FileEditLock(const QString &path)
    : m_lock(path + QStringLiteral(".lock"))
{
    m_lock.setStaleLockTime(kEditLockStaleMs);
    // Waits up to five seconds. When that fails, the constructor still returns and the caller
    // writes without the lock, with the holder's text kept in m_holder.
    if (m_lock.tryLock(5000)) {
        makeOwnerOnly(path + QStringLiteral(".lock"));
        return;
    }
    m_holder = lockHolderText(m_lock);
    qCWarning(lcFiles).noquote() << "could not lock" << path << '-' << (m_holder.isEmpty() ? QStringLiteral("no lock file") : m_holder)
                                 << "- written without the lock";
}

QString lockHolderText(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString program;
    // Empty when the lock file yields no information, which the warning above reports as no lock
    // file.
    if (!lock.getLockInfo(&pid, &host, &program))
        return QString();
    return Translate(QStringLiteral("process %1 of %2 on host %3"))
        .arg(QString::number(pid), program.isEmpty() ? QStringLiteral("?") : program, host.isEmpty() ? QStringLiteral("?") : host);
}

bool DeleteFile(const QString &path)
{
    // A path that is already gone counts as deleted.
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Rejects "", "..", "a/b" and names with a NUL, none of which names a single entry inside one
    // folder.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace ksbcc
