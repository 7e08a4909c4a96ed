/*
 * Turns a typed address into its stored form. Lower-casing first lets both literal removals match
 * whatever capitals were typed.
 */
#include "servers/ServerAddress.h"

namespace ksbcc {

QString normaliseServerAddress(const QString &typed)
{
    QString address = typed.toLower();
    address.remove(QStringLiteral("http://"));
    address.replace(QStringLiteral("www.") + kDynamicAddressDomain, kDynamicAddressDomain);
    return address;
}

} // namespace ksbcc
