/*
 * Builds the window-set menu as key and text pairs, with six fixed entries followed by one entry
 * per saved set. It also names the keys that need a grid window and formats the bandwidth label.
 */
#include "session/WindowSetMenu.h"

#include "support/Translate.h"

namespace ksbcc {

QList<MenuEntry> windowSetMenuEntries(const QStringList &setNames)
{
    // The six fixed entries come in this order. Separators carry "-" as their text, which is not
    // translated.
    QList<MenuEntry> entries = {
        {QStringLiteral("opc_opn"), Translate(QStringLiteral("Open Viewer File..."))},
        {QStringLiteral("opc_exp"), Translate(QStringLiteral("Save to Viewer File..."))},
        {QStringLiteral("opc_sep2"), QStringLiteral("-")},
        {QStringLiteral("opc_add"), Translate(QStringLiteral("Save this window..."))},
        {QStringLiteral("opc_del"), Translate(QStringLiteral("Remove this window"))},
        {QStringLiteral("opc_sep"), QStringLiteral("-")},
    };
    for (const QString &name : setNames)
        entries.append({QStringLiteral("WSC") + name, name});
    return entries;
}

QStringList gridOnlyMenuKeys()
{
    // These are the keys of the entries that only apply to a grid window.
    return {QStringLiteral("opc_del"), QStringLiteral("opc_add"), QStringLiteral("opc_exp")};
}

// The number is an int, so ".00" is fixed text and only the label passes through Translate: 1500
// gives "Window Bandwidth: 1500.00 Kbps", with the label in the operator's language.
QString bandwidthPanelText(int kilobitsPerSecond)
{
    // "#0.00": the whole number, a decimal point and two zeros.
    return Translate(QStringLiteral("Window Bandwidth:")) + u' ' + QString::number(kilobitsPerSecond)
           + QStringLiteral(".00 Kbps");
}

} // namespace ksbcc
