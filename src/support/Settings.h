#pragma once

#include <QString>
#include <QVariant>

namespace ksbcc {

// The application title names the settings and is the main window's fallback caption.
QString applicationTitle();

// Per-user settings, section "Setup" (the application password lives here).
QString readSetting(const QString &key, const QString &defaultValue = QString());
bool writeSetting(const QString &key, const QString &value);
bool removeSetting(const QString &key);

// Machine-wide value (system-scope settings of the same names); "" when missing. Stands in for
// the registry value that can override the main window's caption ("Title").
QString ReadRegistryValue(const QString &valueName);

} // namespace ksbcc
