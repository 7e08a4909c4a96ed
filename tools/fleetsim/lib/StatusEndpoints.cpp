/*
 * Registers two commands: the status report, which answers with SimServer's statusBody plus
 * optional GPS and RC_QUERY headers, and livecam=, which answers with one camera's stream base.
 */
#include "CommandRegistry.h"
#include "Endpoints.h"
#include "SimServer.h"

namespace fleetsim {

static SimReply statusReport(CommandContext &c)
{
    SimReply reply = SimReply::text(200, c.server.statusBody());
    // The three GPS headers are sent together or not at all.
    if (c.state.hasGps) {
        reply.addHeader("GPS-Lat", c.state.gpsLat.toLatin1());
        reply.addHeader("GPS-Lon", c.state.gpsLon.toLatin1());
        reply.addHeader("GPS-Alt", c.state.gpsAlt.toLatin1());
    }
    if (!c.state.rcQuery.isEmpty())
        reply.addHeader("RC_QUERY", c.state.rcQuery.toLatin1());
    return reply;
}

// The stream base address of one camera, as plain text.
static SimReply liveCamera(CommandContext &c)
{
    bool ok = false;
    // "livecam=" is eight characters long, so "livecam=2" gives device 2; a non-number matches no
    // camera and gets 404.
    const int device = c.command.mid(8).toInt(&ok);
    for (const Camera &camera : c.state.cameras) {
        if (ok && camera.device == device)
            return SimReply::text(200, c.server.streamBase(camera).toLatin1());
    }
    return SimReply::text(404, "no such camera");
}

void registerStatusEndpoints(CommandRegistry &registry)
{
    registry.addCommand("ksbviewer", statusReport);
    registry.addCommandPrefix("livecam=", liveCamera);
}

} // namespace fleetsim
