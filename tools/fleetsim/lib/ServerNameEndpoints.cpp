#include "CommandRegistry.h"
#include "Endpoints.h"

namespace fleetsim {

// "chgsysn=" + new name: the server takes the name; the next status report carries it as SYN:.
static SimReply changeSystemName(CommandContext &c)
{
    c.state.systemName = c.decodedCommand().mid(8);
    return SimReply::text(200, "OK");
}

void registerServerNameEndpoints(CommandRegistry &registry)
{
    registry.addCommandPrefix("chgsysn=", changeSystemName);
}

} // namespace fleetsim
