/*
 * Sends one remote command and turns its reply into a CommandDelivery that the operator can read.
 * sendCommand may first resolve a dynamic address, then makes a blocking GET with the caller's
 * timeout and size limit. It copies the response's delivered flag and takes the reason from
 * undeliveredReason. Each outcome goes to the lcCommands log, but only while that category logs at
 * info level. The log entry names the command and the server host, not the whole URL.
 */
#include "admin/CommandDelivery.h"

#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "support/Logging.h"
#include "support/Translate.h"

#include <QUrl>

namespace ksbcc {

namespace {

// The audit trail: which server, which command, and whether it got there.
void logCommand(const QString &url, const CommandDelivery &result)
{
    // The command is whatever follows the last "kws_sorbelin$" (13 characters, hence +13), matched
    // without regard to case; without that marker the whole redacted URL is logged.
    const QString target = redactedUrl(url);
    const qsizetype at = target.lastIndexOf(QStringLiteral("kws_sorbelin$"), -1, Qt::CaseInsensitive);
    const QString command = at < 0 ? target : target.mid(at + 13);
    // The host comes from the resolved URL when there is one. The port is added only when the URL
    // names it, as in "host:8080".
    const QUrl parsed(result.url.isEmpty() ? url : result.url);
    const QString server = parsed.port() < 0 ? parsed.host() : parsed.host() + u':' + QString::number(parsed.port());
    if (result.delivered)
        qCInfo(lcCommands).noquote() << "command" << command << "to" << server << "delivered, HTTP" << result.response.status;
    else
        qCInfo(lcCommands).noquote() << "command" << command << "to" << server << "not delivered:" << result.reason;
}

QString unreachable(const QString &why)
{
    return Translate(QStringLiteral("Could not reach the server:")) + QLatin1Char(' ') + why;
}

} // namespace

QString undeliveredReason(const HttpResponse &response)
{
    // The checks run in order: delivered gives an empty reason, and a 401 or 403 counts as refused
    // even though a reply came. A request that was sent but got status 0 may have been carried
    // out. Everything else is reported as unreachable.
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
    // An empty URL after resolving is taken as a failed look-up. In that case no request is made
    // and delivered stays false.
    result.url = options.resolve ? ResolveServerAddress(client, url, options.timeoutMs) : url;
    if (result.url.isEmpty()) {
        // The account's address could not be looked up: nothing went to the server.
        result.reason = unreachable(Translate(QStringLiteral("its dynamic address could not be looked up")));
        // The check comes first, so the URL is parsed and formatted only when the entry will
        // actually be written.
        if (lcCommands().isInfoEnabled())
            logCommand(url, result);
        return result;
    }
    HttpRequest request;
    request.url = result.url;
    request.timeoutMs = options.timeoutMs;
    request.maxBytes = options.maxBytes;
    result.response = client.getAndWait(request);
    result.delivered = result.response.delivered;
    // When the response was delivered the reason is empty, which matches the contract of
    // CommandDelivery::reason.
    result.reason = undeliveredReason(result.response);
    if (lcCommands().isInfoEnabled())
        logCommand(url, result);
    return result;
}

} // namespace ksbcc
