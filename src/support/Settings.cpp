#include "support/Settings.h"

#include <QSettings>

namespace ksbcc {
namespace {

const QString kOrganization = QStringLiteral("Kelvarok");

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
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganization, applicationTitle());
    settings.setValue(QStringLiteral("Setup/") + key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString ReadRegistryValue(const QString &valueName)
{
    // Keys are case-sensitive here, as the lookup they replace compares names exactly.
    QSettings settings(QSettings::IniFormat, QSettings::SystemScope, kOrganization, applicationTitle());
    const QVariant value = settings.value(valueName);
    return value.isValid() ? value.toString() : QString();
}

} // namespace ksbcc
