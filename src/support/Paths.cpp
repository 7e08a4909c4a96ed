#include "support/Paths.h"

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
        if (QFileInfo(programDir).isWritable())
            return withSlash(programDir);
    }
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.ksbcc");
    QDir().mkpath(data);
    return withSlash(data);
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
    QDir().mkpath(ConfigFolder());
}

} // namespace ksbcc
