/*
 * Builds each area's service once for the main window, stores it in the window's Extensions
 * record, and reads those services back through small lookup functions. The install order matters
 * because later installers take earlier results as arguments. The health poll follows the refresh
 * engine, and the admin tree actions need the video desk. The session and events areas need the
 * refresh engine, the video desk and the dispatch.
 */
#include "app/Extensions.h"

#include "admin/ui/TreeDispatch.h"
#include "app/AdminHookup.h"
#include "app/ConnectionHookup.h"
#include "app/EventsHookup.h"
#include "app/HealthHookup.h"
#include "app/KeyboardHookup.h"
#include "app/Master.h"
#include "app/RefreshHookup.h"
#include "app/SessionHookup.h"
#include "app/VideoHookup.h"
#include "events/ui/EventsPanel.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "session/ui/SessionDesk.h"
#include "video/ui/VideoDesk.h"

namespace ksbcc {

void installExtensions(Master &master)
{
    Extensions &parts = master.extensions();
    parts.refresh = installRefresh(master);
    parts.health = installHealth(master, parts.refresh);
    installConnectionRecords(master, parts.refresh, parts.health);
    installKeyboard(master);
    parts.video = installVideoExtensions(master);
    parts.dispatch = installAdminExtensions(master, parts.video);
    parts.session = installSessionExtensions(master, parts.refresh, parts.video, parts.dispatch);
    // The dispatch may be missing, so the events area is then given no remote commands instead of
    // reading through a null pointer.
    parts.events = installEvents(master, parts.refresh, parts.health, parts.video,
                                 parts.dispatch ? parts.dispatch->commands() : nullptr);
}

ServerRefresh *serverRefresh(const Master &master)
{
    return master.extensions().refresh;
}

ServerHealth *serverHealth(const Master &master)
{
    return master.extensions().health;
}

VideoDesk *videoDesk(const Master &master)
{
    return master.extensions().video;
}

TreeDispatch *treeDispatch(const Master &master)
{
    return master.extensions().dispatch;
}

EventsPanel *eventsPanel(const Master &master)
{
    return master.extensions().events;
}

SessionDesk *sessionDesk(const Master &master)
{
    return master.extensions().session;
}

} // namespace ksbcc
