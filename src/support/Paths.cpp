#include "support/Paths.h"

#include "support/PrivateFiles.h"
#include "support/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ksbcc {
namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString AppFolder()
{
    const QString home = qEnvironmentVariable("KSBCC_HOME");
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(QDir(home).absolutePath()));

    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        if (keepsDataBesideProgram(programDir, QFileInfo(programDir).isWritable()))
            return withSlash(programDir);
    }
    const QString data = userDataFolder();
    makePrivateFolder(data);
    return data;
}

bool keepsDataBesideProgram(const QString &programDir, bool writable)
{
    // An installed program shares /usr with the system: even where root may write there, its
    // configuration belongs in the per-user folder, not among the system's programs.
    const QString dir = withSlash(QDir::cleanPath(programDir));
    static const QStringList systemFolders = {QStringLiteral("/usr/"), QStringLiteral("/bin/"),
                                              QStringLiteral("/sbin/")};
    for (const QString &system : systemFolders) {
        if (dir.startsWith(system))
            return false;
    }
    return writable;
}

QString userDataFolder()
{
    // Named here rather than after the running program, so that ksbcc-cli, installed beside
    // the desktop program, finds the same server list.
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (generic.isEmpty())
        return QDir::homePath() + QStringLiteral("/.ksbcc/");
    return withSlash(generic + QStringLiteral("/Kelvarok/") + applicationTitle());
}

QString TempFolder()
{
    return withSlash(QDir::tempPath());
}

QString ConfigFolder()
{
    return AppFolder() + QStringLiteral("configuration/");
}

void createConfigFolder()
{
    makePrivateFolder(ConfigFolder());
}

} // namespace ksbcc
