// The session file: written at the closing question, read back once at start.
#include "session/ui/SessionDesk.h"

#include "admin/NodeAction.h"
#include "map/ui/WinMap.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/Shell.h"
#include "session/ScreensFile.h"
#include "session/SessionCapture.h"
#include "session/SessionFile.h"
#include "session/WindowSetFile.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/CellTag.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>

namespace ksbcc {

namespace {

// Copies a stored placement into the shared state and raises NextWin for the window opened next.
// The twips values are stored as floats. LoadSession clears the flag once its loop ends.
void setNextWin(AppState &state, const Placement &p)
{
    state.NextWin = true;
    state.NextWin_Top = float(p.top);
    state.NextWin_Left = float(p.left);
    state.NextWin_Width = float(p.width);
    state.NextWin_Height = float(p.height);
    state.NextWin_WindowState = p.windowState;
}

// Builds the record that SaveWinState stores for one child window. The kind is empty for windows
// that childWindowKind does not name, and SaveWinState drops those.
OpenWindow describe(QMdiSubWindow *window)
{
    OpenWindow w;
    w.kind = childWindowKind(window);
    w.placement = childPlacement(window);
    w.place = detachedPlace(window);
    if (const auto *grid = qobject_cast<GridWindow *>(window)) {
        // The bound is inclusive, so a grid whose GetMaxVideos is 3 records four cell tags, one
        // for each of cells 0 to 3.
        for (int i = 0; i <= grid->GetMaxVideos(); ++i)
            w.cellTags.append(grid->cell(i)->Tag());
        w.frameInterval = grid->interval();
        w.windowSet = grid->windowSetName();
    } else if (const auto *viewer = qobject_cast<Viewer *>(window)) {
        w.tag = viewer->Tag();
    } else if (const auto *map = qobject_cast<WinMap *>(window->widget())) {
        // While its map is on its way the window still holds the Map node's key.
        w.tag = map->Tag.startsWith(QLatin1String("MAP")) ? map->Tag.mid(3) : map->Tag;
    }
    return w;
}

} // namespace

void SessionDesk::nodeClick(const QString &key)
{
    if (m_clickNode)
        m_clickNode(key);
}

void SessionDesk::forgetSession()
{
    if (sessionHeldElsewhere())
        return;
    DeleteFile(sessionFilePath());
    DeleteFile(sessionScreensPath());
}

bool SessionDesk::SaveWinState()
{
    // While another instance holds the lock, the operator is told who holds it, and false is
    // returned without touching the session files.
    if (sessionHeldElsewhere()) {
        QMessageBox box(QMessageBox::Information, Translate(applicationTitle()), sessionInUseText(sessionHolder()), QMessageBox::Ok,
                        m_shell.mainWindow());
        box.setObjectName(QStringLiteral("sessionInUse"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }
    QList<OpenWindow> children;
    const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(m_shell.windowArea());
    for (QMdiSubWindow *window : windows) {
        OpenWindow w = describe(window);
        if (!w.kind.isEmpty())
            children.append(w);
    }
    bool recorded = false;
    // When sessionFromWindows reports that nothing was recorded, an empty ScreensFile is written
    // in place of the windows' extras.
    const SessionFile session = sessionFromWindows(mainPlacement(m_shell.mainWindow()), children, &recorded);
    const QString path = sessionFilePath();
    if (storeSession(path, session, recorded)) {
        // The frame rates are extras: the session itself is kept even when they cannot be.
        writeScreensFile(sessionScreensPath(), recorded ? screensFromWindows(children) : ScreensFile(), true);
        return true;
    }
    showSaveFailure(QStringLiteral("The window arrangement could not be saved."), path);
    return false;
}

void SessionDesk::LoadSession()
{
    AppState &state = m_shell.state();
    ServerTreeModel &tree = m_shell.serverModel();
    const QString path = sessionFilePath();
    // Without a session file there is nothing to restore.
    if (!FileExists(path))
        return;
    FormatError error;
    const SessionFile session = readSessionFile(path, &error);
    // The screens file is keyed by the session line's index, so index is used below to look up
    // each line's extras.
    const ScreensFile screens = readScreensFile(sessionScreensPath());
    // The actions below may wait for servers; the operator may close the program meanwhile.
    QPointer<QMainWindow> master(m_shell.mainWindow());
    for (int index = 0; index < session.windows.size(); ++index) {
        const SessionWindow &w = session.windows.at(index);
        if (!master || m_closed)
            break;
        if (w.kind == QLatin1String("Master")) {
            // The "Master" line positions the main window itself.
            applyMainPlacement(m_shell.mainWindow(), w.placement);
        } else if (w.kind == QLatin1String("Viewer") || w.kind == QLatin1String("WinMap")) {
            setNextWin(state, w.placement);
            // The placement is already set, but a line whose node has left the tree opens nothing.
            if (!tree.contains(w.nodeKey))
                continue;
            // A line opens the kind of window it names, never some other action of the tree
            // (a hand-edited "Viewer" line must not reboot a server).
            const NodeAction wanted = w.kind == QLatin1String("Viewer") ? NodeAction::Camera : NodeAction::Map;
            if (actionForKey(w.nodeKey) != wanted)
                continue;
            // Selecting the key and clicking it reproduces the operator's own steps before
            // HitDoubleClick opens the window for the selected node.
            tree.setSelectedKey(w.nodeKey);
            nodeClick(w.nodeKey);
            // The list of windows taken before the action lets the code find the window that the
            // action opens.
            const QList<QMdiSubWindow *> before = WindowWall::windowsOf(m_shell.windowArea());
            m_shell.HitDoubleClick();
            // The action may run event loops, so the main window may have closed by the time it
            // returns.
            if (!master || m_closed)
                break;
            // The window that action opened goes where it stood outside the main window.
            if (const WindowScreen *place = storedDetachedPlace(screens, index, w.kind)) {
                const QList<QMdiSubWindow *> after = WindowWall::windowsOf(m_shell.windowArea());
                for (QMdiSubWindow *opened : after) {
                    // Only windows that are new since the action and of the line's kind are moved,
                    // so windows that were open already stay where they are.
                    if (!before.contains(opened) && childWindowKind(opened) == w.kind)
                        restoreDetachedPlace(opened, place);
                }
            }
        } else if (const std::optional<GridKind> kind = gridKindFromName(w.kind)) {
            VideoDesk *desk = m_video;
            // Without a video desk, grid lines are skipped.
            if (!desk)
                continue;
            GridWindow *grid = desk->createGridWindow(*kind);
            setNextWin(state, w.placement);
            applyChildPlacement(grid, w.placement);
            // Sending cameras may let the window close, so the guard ends the cell loop and skips
            // the rest of the steps for that window.
            QPointer<GridWindow> guard(grid);
            for (int i = 0; i < w.cells.size() && guard; ++i) {
                const CellTag tag = parseCellTag(w.cells.at(i));
                if (tag.isEmpty())
                    continue;
                tree.setSelectedKey(tag.cameraKey);
                // The selected key is set even for a camera that has left the tree; such a camera
                // is still sent, only without the click.
                if (tree.contains(tag.cameraKey))
                    nodeClick(tag.cameraKey);
                desk->SendCamerasToSB(grid, i, tag.cameraKey, sessionCellQuality(tag.token, session.revision));
            }
            if (!guard)
                continue;
            // A stored interval of 0 means none was kept, and the window keeps its default.
            if (const int ms = storedFrameInterval(screens, index, w.kind))
                grid->setInterval(ms);
            // A window set comes back under its name.
            const auto stored = screens.constFind(index);
            // Checking the kind stops an extras entry written for a different window from renaming
            // this one.
            if (stored != screens.cend() && stored->kind == w.kind && isUsableWindowSetName(stored->windowSet)) {
                grid->setWindowTitle(plainWindowTitle(stored->windowSet));
                grid->setWindowSetName(stored->windowSet);
            }
            // When nothing is stored for the line, storedDetachedPlace gives nullptr and
            // restoreDetachedPlace does nothing.
            restoreDetachedPlace(grid, storedDetachedPlace(screens, index, w.kind));
            grid->startClock();
        }
    }
    // NextWin is also cleared after a break, so the last stored placement does not stay set after
    // loading ends.
    state.NextWin = false;
}

} // namespace ksbcc
