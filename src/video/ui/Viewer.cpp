/*
 * Shows one camera in an MDI subwindow that holds a CameraViewControl and deletes itself on close.
 * It reports activation through activated, carrying wKey, and through deactivated. Inside an area
 * these come from window-state changes; on a monitor of its own they come from the window system's
 * activation changes. Its context menu saves the picture, toggles full screen and takes any
 * entries a surrounding WindowWall adds.
 */
#include "video/ui/Viewer.h"

#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/CameraSource.h"
#include "video/ui/CameraViewControl.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/SavePicture.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>

namespace ksbcc {

Viewer::Viewer(HttpClient *http, QWidget *parent)
    : QMdiSubWindow(parent)
    , m_ocx(new CameraViewControl(http, this))
{
    setObjectName(QStringLiteral("Viewer"));
    // Closing deletes the viewer, which is why showMenu checks a QPointer after the menu returns.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ocx->setMinimumSize(160, 120);
    setWidget(m_ocx);
    resize(480, 400);
    connect(this, &QMdiSubWindow::windowStateChanged, this, &Viewer::stateChanged);
    m_ocx->SetActive(true);
    connect(m_ocx, &CameraViewControl::menuRequested, this, &Viewer::showMenu);
}

QString Viewer::cameraName() const
{
    // wKey yields a camera line only when it is a camera key; otherwise the window title serves as
    // the name.
    if (const std::optional<CameraLine> camera = cameraLineFromKey(wKey))
        return camera->name;
    return windowTitle();
}

void Viewer::savePicture()
{
    savePictureWithDialog(m_ocx, cameraName(), m_ocx->pictureData(), m_ocx->picture());
}

void Viewer::showMenu(const QPoint &globalPos)
{
    // On the heap: a viewer that closes while the menu runs takes the menu along.
    QPointer<QMenu> menu = new QMenu(m_ocx);
    const auto dropMenu = qScopeGuard([&menu] { delete menu; });
    QAction *save = menu->addAction(Translate(QStringLiteral("Save picture...")));
    save->setObjectName(QStringLiteral("SavePicture"));
    save->setEnabled(!m_ocx->picture().isNull());
    QAction *full = menu->addAction(Translate(QStringLiteral("Full screen")));
    full->setObjectName(QStringLiteral("FullScreen"));
    full->setCheckable(true);
    full->setChecked(FullScreenHost::isShownFullScreen(this));
    full->setShortcut(QKeySequence(Qt::Key_F11));
    if (WindowWall *wall = WindowWall::owning(this)) {
        menu->addSeparator();
        wall->addMenuEntries(menu, this);
    }
    // exec runs a nested event loop in which the viewer may be closed and deleted; self is null
    // then, and nothing after it touches members.
    QPointer<Viewer> self(this);
    QAction *chosen = menu->exec(globalPos);
    if (!self)
        return;
    if (chosen == save)
        savePicture();
    else if (chosen == full)
        FullScreenHost::toggle(this);
}

void Viewer::stateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    const bool was = oldState & Qt::WindowActive;
    const bool is = newState & Qt::WindowActive;
    // Only changes of the active flag count: a state change that keeps the flag as it was emits
    // nothing.
    if (is && !was) {
        emit activated(wKey);
        m_ocx->SetActive(true);
    } else if (was && !is) {
        emit deactivated();
    }
}

void Viewer::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // On a monitor of its own the window system, not the area, says when the viewer is active.
    if (event->type() == QEvent::ActivationChange && !mdiArea() && isWindow()) {
        if (isActiveWindow()) {
            emit activated(wKey);
            m_ocx->SetActive(true);
        } else {
            emit deactivated();
        }
    }
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    m_ocx->setViewMode(false);
}

} // namespace ksbcc
