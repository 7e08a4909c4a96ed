#pragma once

#include "session/SessionLock.h"
#include "support/FileSnapshots.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMdiSubWindow;
class QTimer;

namespace ksbcc {

class GridWindow;
class Shell;
class VideoDesk;
struct ViewerFile;

// The main window's sessions, window sets, viewer files and bandwidth status. The main window
// owns one (installSessionExtensions); every action works on the main window's tree, its child
// windows and its shared state, as the operator's own actions would. Grid windows are opened
// through the video desk (may be nullptr: those windows are then not reopened); a reopened node
// is clicked through clickNode, which app/ hands in (may be empty: the node is not clicked).
class SessionDesk : public QObject
{
    Q_OBJECT
public:
    SessionDesk(Shell &shell, VideoDesk *video, std::function<void(const QString &key)> clickNode);

    // Writes "lastsession.ini" from the open windows (deletes it when only the main window is
    // open). False when it could not be written; the previous file is then left whole.
    bool SaveWinState();
    // The operator chose not to keep the arrangement: the session files go.
    void forgetSession();
    // Another instance sharing the program folder holds the session: this one neither saves nor
    // removes it.
    bool sessionHeldElsewhere() const { return m_sessionLock && m_sessionLock->heldElsewhere(); }
    QString sessionHolder() const { return m_sessionLock ? m_sessionLock->holder() : QString(); }
    // Reopens the windows of "lastsession.ini" by repeating the tree actions that opened them.
    void LoadSession();

    // Opens the window set "<name>.kws" of the configuration folder in a new grid window: its
    // kind, caption (the name), placement and the cameras still in the tree (a camera whose node
    // is gone leaves its cell empty). nullptr when the set is missing or names no grid kind.
    GridWindow *openWindowSet(const QString &name);
    // Rebuilds the drop-down menu of "savwin": six fixed entries and one per window set.
    void RefreshProfiles();
    // A chosen entry of the main tool bar's drop-down menus (keys of other menus do nothing).
    void menuEntryChosen(const QString &key);
    // "Save this window...", "Remove this window".
    void saveThisWindow();
    void removeThisWindow();

    // "Open Viewer File...": a file dialog, then OpenKSBCC with the controls shown.
    void OpenKSBCCBox();
    // Opens a viewer file of either form; the main window's controls are hidden unless
    // ShowControls. The grid window opened, or nullptr.
    GridWindow *OpenKSBCC(const QString &Filename, bool ShowControls);
    // "Save to Viewer File...": the active grid window exported with its servers' credentials.
    void exportViewerFile();

    // One tick of the Status timer: grid-only entries and the bandwidth panel.
    void statusTick();
    QTimer *statusTimer() const { return m_status; }

    // The window sets as this instance last opened or saved them.
    FileSnapshots &windowSetsSeen() { return m_windowSetsSeen; }

    // The main window has closed: a session or viewer file still loading stops.
    void mainWindowClosed();

signals:
    // The main window has closed (mainWindowClosed): a viewer file's load stops waiting.
    void loadingStopped();

private:
    // The active child window when it is a grid window.
    GridWindow *activeGrid() const;
    // "opc_del", "opc_add", "opc_exp" work only while a grid window is active.
    void updateGridEntries();
    GridWindow *openViewerWindow(const ViewerFile &file, const QString &caption);
    GridWindow *OpenKSBCCV2(const ViewerFile &file);
    GridWindow *openOldViewerFile(const QString &path, const ViewerFile &file);
    void showSaveFailure(const QString &what, const QString &path);
    // The tree's node-click action (tool bar and status panel), as a click on the node runs it.
    void nodeClick(const QString &key);

    Shell &m_shell;
    QPointer<VideoDesk> m_video;
    std::function<void(const QString &key)> m_clickNode;
    QTimer *m_status;
    std::unique_ptr<SessionLock> m_sessionLock; // none in viewer mode, which keeps no session
    FileSnapshots m_windowSetsSeen;
    bool m_closed = false; // the main window has closed: loaders stop
};

} // namespace ksbcc
