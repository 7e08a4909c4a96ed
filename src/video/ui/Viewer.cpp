#include "video/ui/Viewer.h"

#include "video/ui/CameraViewControl.h"

namespace ksbcc {

Viewer::Viewer(HttpClient *http, QWidget *parent)
    : QMdiSubWindow(parent)
    , m_ocx(new CameraViewControl(http, this))
{
    setObjectName(QStringLiteral("Viewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_ocx->setMinimumSize(160, 120);
    setWidget(m_ocx);
    resize(480, 400);
    connect(this, &QMdiSubWindow::windowStateChanged, this, &Viewer::stateChanged);
    m_ocx->SetActive(true);
}

void Viewer::stateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    const bool was = oldState & Qt::WindowActive;
    const bool is = newState & Qt::WindowActive;
    if (is && !was) {
        emit activated(wKey);
        m_ocx->SetActive(true);
    } else if (was && !is) {
        emit deactivated();
    }
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    m_ocx->setViewMode(false);
}

} // namespace ksbcc
