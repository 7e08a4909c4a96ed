#include "map/SiteMapFetch.h"

#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "protocol/UrlForms.h"

namespace ksbcc {

namespace {

// One map request; a failed look-up, a failed request or a reply other than 200 gives nothing,
// so an error page never ends up as the map.
HttpResponse mapRequest(HttpClient &client, const ServerRecord &server, const QString &command,
                        qint64 maxBytes)
{
    const QString url = ResolveServerAddress(
        client, loginUrl(server.address, server.user, server.password, command), 0);
    if (url.isEmpty())
        return {};
    HttpRequest request;
    request.url = url;
    request.maxBytes = maxBytes;
    return client.getAndWait(request);
}

} // namespace

SiteMapData fetchSiteMap(HttpClient &client, const ServerRecord &server)
{
    SiteMapData data;
    const HttpResponse picture =
        mapRequest(client, server, QStringLiteral("getmapimg"), kPictureReplyLimit);
    if (picture.isOk())
        data.picture = picture.body;
    const HttpResponse description =
        mapRequest(client, server, QStringLiteral("getmap"), kLogReplyLimit);
    if (description.isOk())
        data.description = description.text();
    return data;
}

} // namespace ksbcc
