/*
 * Fills a MapWindowHost from the shell's window area, server model, state and main window, then
 * passes it to openMapWindow, leaving http unset.
 */
#include "map/ui/MasterMap.h"

#include "map/ui/MapAction.h"
#include "servers/ui/Shell.h"

#include <QMainWindow>

namespace ksbcc {

WinMap *openMapInMaster(Shell &shell, const QString &mapNodeKey, const QString &serverKey,
                        std::function<void()> hitDoubleClick)
{
    MapWindowHost host;
    host.area = shell.windowArea();
    host.tree = &shell.serverModel();
    host.state = &shell.state();
    host.mainWindow = shell.mainWindow();
    host.hitDoubleClick = std::move(hitDoubleClick);
    return openMapWindow(host, mapNodeKey, serverKey);
}

} // namespace ksbcc
