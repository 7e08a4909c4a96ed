#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ksbcc {

// One entry of the window-set menu of the "savwin" button: a key and its text ("-" = separator).
struct MenuEntry
{
    QString key;
    QString text;

    bool operator==(const MenuEntry &) const = default;
};

// The six fixed entries (texts translated), then one "WSC" + name entry per set, in the order given.
QList<MenuEntry> windowSetMenuEntries(const QStringList &setNames);

// The menu keys that only work on a grid window.
QStringList gridOnlyMenuKeys(); // "opc_del", "opc_add", "opc_exp"

// "Window Bandwidth: 256.00 Kbps" (label translated).
QString bandwidthPanelText(int kilobitsPerSecond);

} // namespace ksbcc
