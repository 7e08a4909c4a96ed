#include "support/Settings.h"

#include "support/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ksbcc {
namespace {

const QString kOrganization = QStringLiteral("Kelvarok");

// The per-user file holds the application password. QSettings saves through a new file that
// keeps an existing file's permissions but takes the umask's for a new one, so the file is made
// owner-only before every write (an older, world-readable one included).
void makeSettingsFileOwnerOnly(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::chmod(name.constData(), 0600) == 0 || errno != ENOENT)
        return;
    makePrivateFolder(QFileInfo(path).absolutePath());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// Sets (or with no value removes) one key and saves. QSettings keeps a change it could not save
// and writes it along with the next settings that do save, so a failed change is taken back:
// the running program goes on with what the file holds.
bool saveChange(const QString &key, const std::optional<QString> &value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, applicationTitle());
    makeSettingsFileOwnerOnly(settings.fileName());
    const QString path = QStringLiteral("Setup/") + key;
    const QVariant before = settings.value(path);
    if (value)
        settings.setValue(path, *value);
    else
        settings.remove(path);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (before.isValid())
        settings.setValue(path, before);
    else
        settings.remove(path);
    return false;
}

} // namespace

QString applicationTitle()
{
    return QStringLiteral("Kelvarok Sorbelin Control Center");
}

QString readSetting(const QString &key, const QString &defaultValue)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, applicationTitle());
    return settings.value(QStringLiteral("Setup/") + key, defaultValue).toString();
}

bool writeSetting(const QString &key, const QString &value)
{
    return saveChange(key, value);
}

bool removeSetting(const QString &key)
{
    return saveChange(key, std::nullopt);
}

QString ReadRegistryValue(const QString &valueName)
{
    // Keys are case-sensitive here, as the lookup they replace compares names exactly.
    QSettings settings(QSettings::IniFormat, QSettings::SystemScope, kOrganization, applicationTitle());
    const QVariant value = settings.value(valueName);
    return value.isValid() ? value.toString() : QString();
}

} // namespace ksbcc
