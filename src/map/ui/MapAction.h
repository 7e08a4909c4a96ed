#pragma once

#include <QString>

#include <functional>

class QMdiArea;
class QWidget;

namespace ksbcc {

class AppState;
class HttpClient;
class ServerTreeModel;
class WinMap;

// What the map action needs of the main window.
struct MapWindowHost
{
    QMdiArea *area = nullptr;          // the new window becomes a child window here
    ServerTreeModel *tree = nullptr;   // linking, captions, and the target of chosen items
    const AppState *state = nullptr;   // NextWin placement (session restore)
    QWidget *mainWindow = nullptr;     // the map window takes 0.8 of its height
    // Runs the tree's double-click action on the selected node (HitDoubleClick).
    std::function<void()> hitDoubleClick;
    HttpClient *http = nullptr;        // nullptr: the thread's shared client
};

// The map action for a Map node: a new WinMap, collapsed to its caption while the server's map
// is fetched, then filled, sized and placed. serverKey "" means the Map node's parent.
// Returns the window, or nullptr when it was closed before the map arrived.
WinMap *openMapWindow(const MapWindowHost &host, const QString &mapNodeKey,
                      const QString &serverKey = QString());

} // namespace ksbcc
