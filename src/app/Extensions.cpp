#include "app/Extensions.h"

#include "app/Master.h"
#include "app/RefreshHookup.h"

namespace ksbcc {

void installExtensions(Master &master)
{
    installRefresh(master);
}

} // namespace ksbcc
