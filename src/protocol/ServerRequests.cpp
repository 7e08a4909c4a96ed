/*
 * Builds and runs the requests around a server. These are the dynamic-address look-up, the status
 * query and the live-camera request, each in a blocking form that waits in an event loop. The
 * look-up's answer decides where credentials go, so lookedUpHostPort accepts only a single host or
 * host:port. lookupResult and resolveWith both pass through that check. The overloads without a
 * client use HttpClient::instance().
 */
#include "protocol/ServerRequests.h"

#include "protocol/DynamicAddress.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerOrigin.h"
#include "protocol/StatusQuery.h"
#include "protocol/UrlForms.h"

#include <QEventLoop>
#include <QRegularExpression>

namespace ksbcc {

HttpRequest lookupRequest(const QString &address, int timeoutMs)
{
    HttpRequest request;
    request.url = lookupEndpoint() + QStringLiteral("?op=ksbviewer&account=") + dynamicAccount(address);
    request.timeoutMs = timeoutMs;
    request.maxBytes = kStatusReplyLimit;
    return request;
}

QString lookedUpHostPort(const QString &answer)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:http://)?"                                                       // the service's own form
        "([A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]{2,45}\\])" // name, IPv4 or [IPv6]
        "(?::([0-9]{1,5}))?/?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(answer);
    if (!m.hasMatch())
        return QString();
    const QString port = m.captured(2);
    // The pattern allows up to five digits, so the range is checked here: "host:0" and
    // "host:70000" give "".
    if (!port.isEmpty() && (port.toInt() < 1 || port.toInt() > 65535))
        return QString();
    return port.isEmpty() ? m.captured(1) : m.captured(1) + u':' + port;
}

QString lookupResult(const HttpResponse &response)
{
    if (response.status != 200 || response.error != QNetworkReply::NoError)
        return QString();
    QString text = response.text();
    text.remove(u'\r');
    text.remove(u'\n');
    return lookedUpHostPort(text).isEmpty() ? QString() : text;
}

QString resolveWith(const QString &text, const QString &lookedUp)
{
    const QString account = dynamicAccount(text);
    // Only a well-formed answer gets here; anything else would put the account's place in
    // the hands of whoever answered the look-up.
    const QString address = lookedUpHostPort(lookedUp);
    if (address.isEmpty())
        return QString();
    QString out = text;
    // Ignoring case: an account typed in capitals must not send the request to the service's domain.
    out.replace(QLatin1String(kDynamicDomain) + u'/' + account, address, Qt::CaseInsensitive);
    return out;
}

HttpRequest liveCameraRequest(const QString &address, const QString &device, const QString &user,
                              const QString &password, int timeoutMs)
{
    QString url = address;
    // An address without a scheme is sent over HTTP. The trailing slash is added so "host:80" and
    // "host:80/" give the same URL.
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && !isHttpsAddress(url))
        url.prepend(QStringLiteral("http://"));
    if (!url.endsWith(u'/'))
        url += u'/';
    HttpRequest request;
    request.url = url + QStringLiteral("secure/") + QLatin1String(kCommandPrefix) + QStringLiteral("livecam=") + device;
    request.headers = secureHeaders(user, password);
    request.timeoutMs = timeoutMs;
    request.maxBytes = kStatusReplyLimit;
    return request;
}

StatusReport QueryServer(HttpClient &client, const QString &address, const QString &user,
                         const QString &password, int timeoutMs, int mode)
{
    StatusQuery query(client, address, user, password, timeoutMs, mode);
    QEventLoop loop;
    QObject::connect(&query, &StatusQuery::finished, &loop, &QEventLoop::quit);
    query.start();
    // If start already finished the query, its finished signal came before the loop existed to
    // catch it, and exec would wait for a quit that never comes.
    if (!query.isFinished())
        loop.exec();
    return query.report();
}

StatusReport QueryServer(const QString &address, const QString &user, const QString &password,
                         int timeoutMs, int mode)
{
    return QueryServer(HttpClient::instance(), address, user, password, timeoutMs, mode);
}

QString LookupDynamicAddress(HttpClient &client, const QString &address, int timeoutMs)
{
    if (!isDynamicAccount(address))
        return address;
    // Returns the looked-up answer itself, unlike ResolveServerAddress, which puts it in place of
    // the account inside the text.
    return lookupResult(client.getAndWait(lookupRequest(address, timeoutMs)));
}

QString LookupDynamicAddress(const QString &address, int timeoutMs)
{
    return LookupDynamicAddress(HttpClient::instance(), address, timeoutMs);
}

QString ResolveServerAddress(HttpClient &client, const QString &text, int timeoutMs)
{
    if (!isDynamicAccount(text))
        return text;
    const QString looked = lookupResult(client.getAndWait(lookupRequest(text, timeoutMs)));
    if (looked.isEmpty())
        return QString();
    return resolveWith(text, looked);
}

QString ResolveServerAddress(const QString &text, int timeoutMs)
{
    return ResolveServerAddress(HttpClient::instance(), text, timeoutMs);
}

QString RequestLiveCamera(HttpClient &client, const QString &address, const QString &device,
                          const QString &user, const QString &password, int timeoutMs)
{
    const HttpResponse response = client.getAndWait(liveCameraRequest(address, device, user, password, timeoutMs));
    // Any failed or non-OK reply gives "", so the caller cannot tell failures apart.
    return response.isOk() ? response.text() : QString();
}

QString RequestLiveCamera(const QString &address, const QString &device, const QString &user,
                          const QString &password, int timeoutMs)
{
    return RequestLiveCamera(HttpClient::instance(), address, device, user, password, timeoutMs);
}

} // namespace ksbcc
