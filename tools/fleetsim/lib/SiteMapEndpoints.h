#pragma once

namespace fleetsim {

class CommandRegistry;

// "getmapimg" (the floor plan picture) and "getmap" (its description), for servers new enough.
void registerSiteMapEndpoints(CommandRegistry &registry);

} // namespace fleetsim
