/*
 * Reads the scheme, host and port a server address names, and writes an origin back in the form
 * the operator types. Addresses without a scheme count as HTTP.
 */
#include "protocol/ServerOrigin.h"

#include <QUrl>

namespace ksbcc {

QString ServerOrigin::text() const
{
    // A host containing ':' is an IPv6 address, so it is bracketed to keep its colons apart from
    // the port: "[::1]:8080".
    const QString hostText = host.contains(u':') ? u'[' + host + u']' : host;
    return (https ? QStringLiteral("https://") : QString()) + hostText + u':' + QString::number(port);
}

bool isHttpsAddress(const QString &address)
{
    return address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString withoutScheme(const QString &address)
{
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return address.mid(7);
    if (isHttpsAddress(address))
        return address.mid(8);
    return address;
}

QString schemeOf(const QString &address)
{
    return isHttpsAddress(address) ? QStringLiteral("https://") : QStringLiteral("http://");
}

ServerOrigin originOf(const QString &addressOrUrl)
{
    const QString text = addressOrUrl.trimmed();
    const bool hasScheme = text.contains(QLatin1String("://"));
    // A scheme is added when missing so QUrl parses the host; "Example.com" gives HTTP, host
    // "example.com", port 80.
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text);
    ServerOrigin origin;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return origin;
    origin.https = scheme == QLatin1String("https");
    origin.host = url.host().toLower();
    origin.port = url.port(origin.https ? 443 : 80);
    return origin;
}

} // namespace ksbcc
