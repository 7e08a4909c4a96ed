#include "map/ui/MasterMap.h"

#include "app/Master.h"
#include "map/ui/MapAction.h"

namespace ksbcc {

WinMap *openMapInMaster(Master &master, const QString &mapNodeKey, const QString &serverKey,
                        std::function<void()> hitDoubleClick)
{
    MapWindowHost host;
    host.area = master.windowArea();
    host.tree = &master.serverModel();
    host.state = &master.state();
    host.mainWindow = &master;
    host.hitDoubleClick = std::move(hitDoubleClick);
    return openMapWindow(host, mapNodeKey, serverKey);
}

} // namespace ksbcc
