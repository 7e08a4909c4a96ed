#include "session/ui/SessionDesk.h"

#include "app/MainToolbar.h"
#include "app/Master.h"
#include "session/SessionFile.h"
#include "session/WindowSetMenu.h"
#include "support/AppState.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoExtensions.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

namespace ksbcc {

SessionDesk::SessionDesk(Master &master)
    : QObject(&master)
    , m_master(master)
    , m_status(new QTimer(this))
{
    if (!master.state().viewerMode()) {
        m_sessionLock = std::make_unique<SessionLock>(sessionFilePath());
        if (m_sessionLock->heldElsewhere())
            master.state().showWarning(sessionInUseStatusText());
    }
    setObjectName(QStringLiteral("SessionDesk"));
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setInterval(1000);
    connect(m_status, &QTimer::timeout, this, &SessionDesk::statusTick);
}

VideoDesk *SessionDesk::video() const
{
    return videoDesk(m_master);
}

GridWindow *SessionDesk::activeGrid() const
{
    // The current window stays current while a menu or a dialog has the focus.
    // A window on a monitor of its own counts while it is the active window.
    if (WindowWall *wall = WindowWall::of(m_master.windowArea()))
        return qobject_cast<GridWindow *>(wall->currentWindow());
    return qobject_cast<GridWindow *>(m_master.windowArea()->currentSubWindow());
}

void SessionDesk::updateGridEntries()
{
    const bool grid = activeGrid() != nullptr;
    const QStringList keys = gridOnlyMenuKeys();
    for (const QString &key : keys) {
        if (QAction *entry = m_master.mainToolbar()->entry(key))
            entry->setEnabled(grid);
    }
}

void SessionDesk::statusTick()
{
    updateGridEntries();
    // A window still in its first cycle (0) leaves the figure of the one shown before.
    if (GridWindow *grid = activeGrid(); grid && grid->Bandwidth() != 0)
        m_master.setStatusPanelText(4, bandwidthPanelText(grid->Bandwidth()));
    if (QMdiSubWindow *window = m_master.windowArea()->currentSubWindow())
        window->update();
    if (GridWindow *grid = activeGrid(); grid && !grid->mdiArea())
        grid->update();
}

void SessionDesk::showSaveFailure(const QString &what, const QString &path)
{
    QMessageBox box(QMessageBox::Warning, Translate(applicationTitle()),
                    Translate(what) + QLatin1Char('\n') + path, QMessageBox::Ok, &m_master);
    box.setObjectName(QStringLiteral("saveFailed"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace ksbcc
