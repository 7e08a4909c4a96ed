#include "video/ui/FullScreenHost.h"

#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/ui/GridWindow.h"
#include "video/ui/Viewer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ksbcc {

bool FullScreenHost::canShow(const QMdiSubWindow *window)
{
    return qobject_cast<const GridWindow *>(window) || qobject_cast<const Viewer *>(window);
}

namespace {
// A window that has left the area is full screen on its own, on the monitor it is on.
bool standsAlone(const QMdiSubWindow *window)
{
    return window && !window->mdiArea() && window->isWindow();
}
} // namespace

bool FullScreenHost::isShownFullScreen(const QMdiSubWindow *window)
{
    return hostOf(window) || (standsAlone(window) && WindowWall::isOwnFullScreen(window));
}

FullScreenHost *FullScreenHost::hostOf(const QMdiSubWindow *window)
{
    if (!window)
        return nullptr;
    // A host that has given its pictures back only waits to be deleted.
    const QList<FullScreenHost *> hosts = window->findChildren<FullScreenHost *>(QString(), Qt::FindDirectChildrenOnly);
    for (FullScreenHost *host : hosts) {
        if (!host->m_givingBack)
            return host;
    }
    return nullptr;
}

void FullScreenHost::toggle(QMdiSubWindow *window)
{
    if (standsAlone(window)) {
        if (canShow(window))
            WindowWall::setOwnFullScreen(window, !WindowWall::isOwnFullScreen(window));
        return;
    }
    if (hostOf(window))
        leave(window);
    else
        enter(window);
}

void FullScreenHost::enter(QMdiSubWindow *window)
{
    if (standsAlone(window) && canShow(window)) {
        WindowWall::setOwnFullScreen(window, true);
        return;
    }
    if (!canShow(window) || hostOf(window) || !window->widget())
        return;
    auto *host = new FullScreenHost(window, window->widget());
    // On the screen the main window is on, covering it even where no window manager takes
    // the full-screen request (a bare X server driving a video wall).
    if (QWidget *top = window->window(); top && top->screen()) {
        host->setScreen(top->screen());
        host->setGeometry(top->screen()->geometry());
    }
    host->showFullScreen();
    host->raise();
    host->activateWindow();
    host->setFocus();
}

void FullScreenHost::leave(QMdiSubWindow *window)
{
    if (standsAlone(window))
        WindowWall::setOwnFullScreen(window, false);
    if (FullScreenHost *host = hostOf(window)) {
        host->giveBack();
        host->hide();
        host->deleteLater();
    }
}

FullScreenHost::FullScreenHost(QMdiSubWindow *window, QWidget *content)
    : QWidget(window, Qt::Window)
    , m_window(window)
    , m_content(content)
{
    setObjectName(QStringLiteral("FullScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(window->windowTitle());
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content); // takes the picture area out of the window
    content->show();

    auto *note = new QLabel(Translate(QStringLiteral("Shown full screen (F11 or Esc returns)")));
    note->setObjectName(QStringLiteral("FullScreenNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setMinimumSize(content->minimumSize());
    m_placeholder = note;
    window->setWidget(note);
}

void FullScreenHost::giveBack()
{
    if (m_givingBack)
        return;
    m_givingBack = true;
    if (m_window && m_content) {
        // The note goes first so that the window takes its picture area back as its only widget.
        delete m_placeholder.data();
        m_window->setWidget(m_content);
        m_content->show();
        if (QMdiArea *area = m_window->mdiArea())
            area->setActiveSubWindow(m_window);
        m_window->setFocus();
    }
}

void FullScreenHost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        leave(m_window);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc first gives a zoomed cell back to its grid, then leaves full screen.
        auto *grid = qobject_cast<GridWindow *>(m_window.data());
        if (grid && grid->zoomedIndex() >= 0)
            grid->unzoom();
        else
            leave(m_window);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FullScreenHost::closeEvent(QCloseEvent *event)
{
    // Closed through the window system (Alt+F4): the pictures go back to their window.
    giveBack();
    QWidget::closeEvent(event);
}

} // namespace ksbcc
