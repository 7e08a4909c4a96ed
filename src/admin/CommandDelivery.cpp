#include "admin/CommandDelivery.h"

#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "support/Translate.h"

namespace ksbcc {

namespace {

QString unreachable(const QString &why)
{
    return Translate(QStringLiteral("Could not reach the server:")) + QLatin1Char(' ') + why;
}

} // namespace

QString undeliveredReason(const HttpResponse &response)
{
    if (response.delivered)
        return QString();
    if (response.status == 401 || response.status == 403)
        return Translate(QStringLiteral("The server refused the request:")) + QStringLiteral(" HTTP ")
            + QString::number(response.status);
    const QString why = response.errorText.isEmpty() ? Translate(QStringLiteral("no reply")) : response.errorText;
    // The server took the request and went silent: it may well have acted (a reboot does that).
    if (response.sent && response.status == 0)
        return Translate(QStringLiteral("The server did not answer; the command may have been carried out:"))
            + QLatin1Char(' ') + why;
    return unreachable(why);
}

CommandDelivery sendCommand(HttpClient &client, const QString &url, const CommandOptions &options)
{
    CommandDelivery result;
    result.url = options.resolve ? ResolveServerAddress(client, url, options.timeoutMs) : url;
    if (result.url.isEmpty()) {
        // The account's address could not be looked up: nothing went to the server.
        result.reason = unreachable(Translate(QStringLiteral("its dynamic address could not be looked up")));
        return result;
    }
    HttpRequest request;
    request.url = result.url;
    request.timeoutMs = options.timeoutMs;
    request.maxBytes = options.maxBytes;
    result.response = client.getAndWait(request);
    result.delivered = result.response.delivered;
    result.reason = undeliveredReason(result.response);
    return result;
}

} // namespace ksbcc
