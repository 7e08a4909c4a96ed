#include "protocol/DynamicAddress.h"

#include "protocol/ServerOrigin.h"
#include "support/Settings.h"

namespace ksbcc {

QString lookupEndpoint()
{
    const QString fromEnv = qEnvironmentVariable("KSBCC_LOOKUP_URL");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fromSettings = readSetting(QStringLiteral("LookupUrl"));
    if (!fromSettings.isEmpty())
        return fromSettings;
    return QStringLiteral("http://lookup.") + QLatin1String(kDynamicDomain) + QStringLiteral("/lookup");
}

QString withoutHttpPrefix(const QString &address)
{
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return address.mid(7);
    return address;
}

QString dynamicAccount(const QString &address)
{
    const QString rest = withoutScheme(address);
    const QString prefix = QLatin1String(kDynamicDomain) + u'/';
    if (!rest.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    const QString tail = rest.mid(prefix.size());
    const qsizetype slash = tail.indexOf(u'/');
    return slash < 0 ? tail : tail.left(slash);
}

bool isDynamicAccount(const QString &address)
{
    const QString rest = withoutScheme(address);
    return rest.startsWith(QLatin1String(kDynamicDomain) + u'/', Qt::CaseInsensitive);
}

} // namespace ksbcc
