/*
 * Serves the site map commands. Each first checks offersSiteMap and answers 404 "no map" for older
 * builds; otherwise it returns the picture or the description from SiteMap.
 */
#include "CommandRegistry.h"
#include "SiteMap.h"
#include "SiteMapEndpoints.h"

namespace fleetsim {

static SimReply mapPicture(CommandContext &c)
{
    if (!offersSiteMap(c.state))
        return SimReply::text(404, "no map");
    SimReply reply = SimReply::text(200, siteMapPicture(c.state));
    // Replaces the whole header list, so Content-Type is its only header.
    reply.headers = {{"Content-Type", "image/png"}};
    return reply;
}

static SimReply mapDescription(CommandContext &c)
{
    if (!offersSiteMap(c.state))
        return SimReply::text(404, "no map");
    return SimReply::text(200, siteMapDescription(c.state));
}

void registerSiteMapEndpoints(CommandRegistry &registry)
{
    registry.addCommand("getmapimg", mapPicture);
    registry.addCommand("getmap", mapDescription);
}

} // namespace fleetsim
