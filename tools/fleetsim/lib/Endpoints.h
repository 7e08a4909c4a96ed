#pragma once

namespace fleetsim {

class CommandRegistry;

// Each area of the simulator registers its endpoints in its own file and adds one call
// to Endpoints.cpp.
void registerStatusEndpoints(CommandRegistry &registry);   // ksbviewer, livecam=
void registerPictureEndpoints(CommandRegistry &registry);  // /live/<device>/..., img?Device=
void registerServerNameEndpoints(CommandRegistry &registry); // chgsysn=

} // namespace fleetsim
