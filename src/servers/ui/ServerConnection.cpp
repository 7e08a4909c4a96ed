/*
 * Runs the server editor's connection test and sends a server its new name, both as
 * fire-and-forget requests through the shared HTTP client. The test starts a status query with a
 * 10000 ms limit that asks for cameras. It counts as passed only on status 200, and for an
 * untrusted certificate it also records the host-port key of the address the query reports. A
 * rename sends the name in a login URL and never reads the reply. A dynamic-address account is
 * looked up first, and the name goes out only when the lookup yields an address. Each query and
 * reply deletes itself once finished.
 */
#include "servers/ui/ServerConnection.h"

#include "protocol/DynamicAddress.h"
#include "protocol/HttpClient.h"
#include "protocol/KnownServers.h"
#include "protocol/ServerOrigin.h"
#include "protocol/ServerRequests.h"
#include "protocol/StatusQuery.h"
#include "protocol/UrlForms.h"
#include "servers/ConnectionTest.h"

namespace ksbcc {

void testServerConnection(const ServerRecord &record, std::function<void(ServerTestResult)> done)
{
    auto *query = new StatusQuery(HttpClient::instance(), record.address, record.user, record.password, 10000,
                                  ParseCameras);
    // The query is the connection's context, so the handler cannot outlive it; the query is freed
    // only here, by deleteLater after done has run.
    QObject::connect(query, &StatusQuery::finished, query, [query, done = std::move(done)] {
        const StatusReport &report = query->report();
        const bool ok = report.status == 200;
        // The failure text is filled only for a non-200 status; the last member starts empty.
        ServerTestResult result {ok, report.version, ok ? QString() : connectionTestFailure(query->reason()), {}};
        if (query->reason().kind == NoAnswerReason::UntrustedCertificate) {
            // The key comes from the query's own address, not from record.address.
            const ServerOrigin origin = originOf(query->address());
            result.untrustedServer = KnownServers::hostPortKey(origin.host, origin.port);
        }
        done(result);
        query->deleteLater();
    });
    query->start();
}

namespace {

void sendNameTo(const QString &address, const ServerRecord &record, const QString &name)
{
    HttpRequest request;
    request.url = loginUrl(address, record.user, record.password, QStringLiteral("chgsysn=") + name);
    HttpReply *reply = HttpClient::instance().get(request);
    // Nothing reads the reply; it only frees itself when finished.
    QObject::connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
}

} // namespace

void sendServerName(const ServerRecord &record, const QString &name)
{
    if (!isDynamicAccount(record.address)) {
        sendNameTo(record.address, record, name);
        return;
    }
    // A dynamic-address account is looked up first, as for every other command, but nobody
    // waits for it: the look-up may take the client's whole time-out.
    HttpReply *lookup = HttpClient::instance().get(lookupRequest(record.address, 0));
    QObject::connect(lookup, &HttpReply::finished, lookup, [lookup, record, name] {
        const QString lookedUp = lookupResult(lookup->response());
        lookup->deleteLater();
        // An empty lookup result drops the rename without any notice.
        if (!lookedUp.isEmpty())
            sendNameTo(resolveWith(record.address, lookedUp), record, name);
    });
}

} // namespace ksbcc
