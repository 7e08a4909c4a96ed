#pragma once

#include <QSettings>
#include <QTemporaryDir>

// Points QSettings at files in a folder of the test's own, so that a run never reads or writes
// the settings of the person running it.
inline void useOwnSettings(const QTemporaryDir &folder)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("system")));
}
