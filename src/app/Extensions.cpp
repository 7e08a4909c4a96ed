#include "app/Extensions.h"

#include "admin/ui/TreeDispatch.h"
#include "app/ConnectionHookup.h"
#include "app/HealthHookup.h"
#include "app/KeyboardHookup.h"
#include "app/Master.h"
#include "app/RefreshHookup.h"
#include "session/ui/SessionExtensions.h"
#include "video/ui/VideoExtensions.h"

namespace ksbcc {

void installExtensions(Master &master)
{
    installRefresh(master);
    installHealth(master);
    installConnectionRecords(master);
    installKeyboard(master);
    installVideoExtensions(master);
    installAdminExtensions(master); // after the video desk, which it opens windows with
    installSessionExtensions(master);
}

} // namespace ksbcc
