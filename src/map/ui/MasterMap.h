#pragma once

#include <QString>

#include <functional>

namespace ksbcc {

class Shell;
class WinMap;

// The map action inside the main window: the call behind the tree's "MAP" row (and so behind
// the session restore). hitDoubleClick runs the tree's double-click action on the selected node;
// items chosen on the map select their node and call it. serverKey "" means the Map node's parent.
WinMap *openMapInMaster(Shell &shell, const QString &mapNodeKey, const QString &serverKey,
                        std::function<void()> hitDoubleClick);

} // namespace ksbcc
