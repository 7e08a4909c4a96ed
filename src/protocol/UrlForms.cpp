/*
 * Builds the two URL forms a server command can take, and the headers that go with the secure
 * form. Texts are joined as given, with no escaping here.
 */
#include "protocol/UrlForms.h"

#include "protocol/DynamicAddress.h"
#include "protocol/Encodings.h"
#include "protocol/ServerOrigin.h"

namespace ksbcc {

QString secureUrl(const QString &address, const QString &command)
{
    const QString host = withoutScheme(address);
    // The slash is added only when the part after the scheme lacks one, so "host/" does not give
    // "host//secure/".
    return schemeOf(address) + host + (host.endsWith(u'/') ? QString() : QStringLiteral("/"))
        + QStringLiteral("secure/") + QLatin1String(kCommandPrefix) + command;
}

QString loginUrl(const QString &address, const QString &user, const QString &password,
                 const QString &command)
{
    const QString base = isHttpsAddress(address) ? address : QStringLiteral("http://") + address;
    return base + QStringLiteral("/$openlogin/") + user + u'/' + password
        + u'/' + QLatin1String(kCommandPrefix) + command;
}

QList<QPair<QByteArray, QByteArray>> secureHeaders(const QString &user, const QString &password)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    // Skipped when both user and password are empty, so requests without credentials carry no
    // Authorization header.
    if (!user.isEmpty() || !password.isEmpty()) {
        headers.append(qMakePair(QByteArray("Authorization"),
                                 QByteArray(" Basic " + Base64Encode(user + u':' + password).toLatin1())));
    }
    headers.append(qMakePair(QByteArray("User-Agent"), QByteArray(kUserAgent)));
    return headers;
}

} // namespace ksbcc
