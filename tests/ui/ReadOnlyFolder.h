// Makes a folder refuse new files for as long as the object lives, also for root (who ignores
// permission bits): the folder is marked immutable then, as far as the file system allows.
#pragma once

#include "../ImmutableMark.h"
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sessiontest {

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        if (::geteuid() != 0) {
            m_permissions = QFile::permissions(path);
            m_ok = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            m_byPermissions = m_ok;
            return;
        }
        m_ok = setImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (m_byPermissions)
            QFile::setPermissions(m_path, m_permissions);
        else if (m_ok)
            setImmutable(false);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ok() const { return m_ok; }

private:
    bool setImmutable(bool on) { return setImmutableMark(m_path, on); }

    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_ok = false;
    bool m_byPermissions = false;
};

} // namespace sessiontest
