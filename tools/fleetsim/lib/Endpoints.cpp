/*
 * Builds the standard registry once, with each area adding its commands, and returns that same
 * instance every time; Fleet copies it so that tests can change their own copy.
 */
#include "AdminEndpoints.h"
#include "CommandRegistry.h"
#include "Endpoints.h"
#include "SiteMapEndpoints.h"

namespace fleetsim {

const CommandRegistry &CommandRegistry::standard()
{
    static const CommandRegistry registry = [] {
        CommandRegistry r;
        registerAdminEndpoints(r);
        registerStatusEndpoints(r);
        registerPictureEndpoints(r);
        registerSiteMapEndpoints(r);
        registerServerNameEndpoints(r);
        // Further areas: one line each, e.g. registerAdminEndpoints(r);
        return r;
    }();
    return registry;
}

} // namespace fleetsim
