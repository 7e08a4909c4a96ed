/*
 * Creates folders and sets modes so that only the owner can reach program files, then reads the
 * mode back to see what the file system really kept. Each failure is reported to the
 * PrivacyNotices singleton. It stores folders under a mutex and logs and signals each folder only
 * once.
 */
#include "support/PrivateFiles.h"

#include "support/Logging.h"
#include "support/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sys/stat.h>

namespace ksbcc {

namespace {

QMutex g_mutex;

} // namespace

bool makeOwnerOnly(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    const bool folder = S_ISDIR(st.st_mode);
    const mode_t wanted = folder ? S_IRWXU : (S_IRUSR | S_IWUSR);
    const bool changed = (st.st_mode & 07777) == wanted || ::chmod(name.constData(), wanted) == 0;
    // A share mounted without permissions says yes and keeps its own modes: look again.
    const bool kept = changed && ::stat(name.constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    // A file reports the folder it is in, so many files on one share give a single notice.
    if (!kept)
        PrivacyNotices::instance().report(folder ? QDir::cleanPath(path) : QFileInfo(path).absolutePath());
    return kept;
}

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList created;
    // Walks up until it reaches an existing folder or the root, whose parent is itself. Prepending
    // keeps the list outermost first, so only folders this call creates are narrowed.
    for (QString at = clean; !QFileInfo::exists(at) && at != QFileInfo(at).path(); at = QFileInfo(at).path())
        created.prepend(at);
    if (!QDir().mkpath(clean))
        return false;
    for (const QString &folder : std::as_const(created))
        makeOwnerOnly(folder);
    return true;
}

PrivacyNotices &PrivacyNotices::instance()
{
    static PrivacyNotices notices;
    return notices;
}

QStringList PrivacyNotices::folders() const
{
    QMutexLocker lock(&g_mutex);
    return m_folders;
}

bool PrivacyNotices::report(const QString &folder)
{
    {
        QMutexLocker lock(&g_mutex);
        if (m_folders.contains(folder))
            return false;
        m_folders.append(folder);
    }
    // Logging and emitting happen after the lock is released, so a directly connected slot that
    // calls folders() does not deadlock on the non-recursive mutex.
    qCWarning(lcFiles).noquote() << "cannot keep files private in" << folder << "- its file system ignores or refuses permissions";
    emit folderNotPrivate(folder);
    return true;
}

QString PrivacyNotices::text(const QString &folder)
{
    return Translate(QStringLiteral("The folder %1 cannot keep files private: its file system ignores permissions, so other users may read the server names and passwords in it.")).arg(folder);
}

} // namespace ksbcc
