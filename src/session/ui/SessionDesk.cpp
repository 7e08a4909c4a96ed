/*
 * Tracks the main window's session lock and runs the Status timer that keeps the tool bar and
 * status panel in step with the active grid window. The constructor takes the session lock unless
 * the program is in viewer mode, and warns when another instance already holds it. Each tick of
 * the timer enables or disables the grid-only entries, updates the bandwidth panel and repaints
 * the active window. mainWindowClosed sets the closed flag before it emits loadingStopped, so
 * loaders that are waiting see the flag when they wake. Save failures are shown in a plain-text
 * warning box.
 */
#include "session/ui/SessionDesk.h"

#include "servers/ui/Shell.h"
#include "session/SessionFile.h"
#include "session/WindowSetMenu.h"
#include "support/AppState.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/KeyedToolbar.h"
#include "support/ui/WindowWall.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

namespace ksbcc {

// The desk is a child of the main window, so Qt deletes it with that window; the timer is in turn
// a child of the desk.
SessionDesk::SessionDesk(Shell &shell, VideoDesk *video, std::function<void(const QString &key)> clickNode)
    : QObject(shell.mainWindow())
    , m_shell(shell)
    , m_video(video)
    , m_clickNode(std::move(clickNode))
    , m_status(new QTimer(this))
{
    // In viewer mode no lock exists, so sessionHeldElsewhere stays false and sessionHolder returns
    // an empty string.
    if (!shell.state().viewerMode()) {
        m_sessionLock = std::make_unique<SessionLock>(sessionFilePath());
        if (m_sessionLock->heldElsewhere())
            shell.state().showWarning(sessionInUseStatusText(m_sessionLock->holder()));
    }
    m_status->setObjectName(QStringLiteral("Status"));
    // The interval is one second; the timer is only set up here and is not started.
    m_status->setInterval(1000);
    connect(m_status, &QTimer::timeout, this, &SessionDesk::statusTick);
}

void SessionDesk::mainWindowClosed()
{
    // The flag is set before the signal, so any slot that runs from loadingStopped already finds
    // m_closed true.
    m_closed = true;
    emit loadingStopped();
}

GridWindow *SessionDesk::activeGrid() const
{
    // The current window stays current while a menu or a dialog has the focus.
    // A window on a monitor of its own counts while it is the active window.
    if (WindowWall *wall = WindowWall::of(m_shell.windowArea()))
        return qobject_cast<GridWindow *>(wall->currentWindow());
    // Without a wall this is the area's current subwindow of any kind; qobject_cast turns a
    // non-grid window into nullptr.
    return qobject_cast<GridWindow *>(m_shell.windowArea()->currentSubWindow());
}

void SessionDesk::updateGridEntries()
{
    const bool grid = activeGrid() != nullptr;
    const QStringList keys = gridOnlyMenuKeys();
    for (const QString &key : keys) {
        // A key with no entry on the tool bar is skipped.
        if (QAction *entry = m_shell.mainToolbar()->entry(key))
            entry->setEnabled(grid);
    }
}

void SessionDesk::statusTick()
{
    updateGridEntries();
    // A window still in its first cycle (0) leaves the figure of the one shown before.
    if (GridWindow *grid = activeGrid(); grid && grid->Bandwidth() != 0)
        m_shell.setStatusPanelText(4, bandwidthPanelText(grid->Bandwidth()));
    if (QMdiSubWindow *window = m_shell.windowArea()->currentSubWindow())
        window->update();
    // A grid that is not inside an MDI area is not repainted by the subwindow update above, so it
    // is updated directly.
    if (GridWindow *grid = activeGrid(); grid && !grid->mdiArea())
        grid->update();
}

void SessionDesk::showSaveFailure(const QString &what, const QString &path)
{
    QMessageBox box(QMessageBox::Warning, Translate(applicationTitle()),
                    Translate(what) + QLatin1Char('\n') + path, QMessageBox::Ok, m_shell.mainWindow());
    box.setObjectName(QStringLiteral("saveFailed"));
    // With plain text, a path that contains markup characters is shown exactly as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace ksbcc
