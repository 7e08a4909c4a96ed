#pragma once

#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMenu;
class QTreeView;

namespace ksbcc {

class AppState;
class KeyedToolbar;
class ServerTreeModel;

// What the areas' windows use of the main window. The main window implements it and app/ hands
// it to each area it builds, so that no area includes the main window or looks its parts up.
// The shell lives as long as mainWindow().
class Shell
{
public:
    virtual ~Shell() = default;

    // The parent of dialogs; its title, placement and status bar.
    virtual QMainWindow *mainWindow() = 0;
    // Where the child windows live.
    virtual QMdiArea *windowArea() const = 0;
    virtual AppState &state() const = 0;
    virtual ServerTreeModel &serverModel() const = 0;
    virtual QTreeView *serversView() const = 0;

    // The main tool bar (drop-down entries by key) and the server tool bar under the tree.
    virtual KeyedToolbar *mainToolbar() const = 0;
    virtual KeyedToolbar *serverToolbar() const = 0;
    // Popup for camera nodes, and its entry `index`.
    virtual QMenu *cameraMenu() const = 0;
    virtual QAction *cam(int index) const = 0;

    // Status bar panels 1..4: 1 cameras, 2 servers, 3 the clicked node, 4 window bandwidth.
    virtual QLabel *statusPanel(int number) const = 0;
    virtual void setStatusPanelText(int number, const QString &text) = 0;

    // The tree's double-click action on the selected node.
    virtual void HitDoubleClick() = 0;
    // Runs the refresh engine.
    virtual void RefreshServers() = 0;
    // Viewer mode: only the window area stays (no server panel, tool bar, logo or status bar).
    virtual void hideControls() = 0;
};

} // namespace ksbcc
