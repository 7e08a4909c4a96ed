#include "app/VideoHookup.h"

#include "app/Master.h"
#include "protocol/HttpClient.h"
#include "servers/CameraListModel.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerListEditor.h"
#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/ui/CameraFollower.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/VideoDesk.h"

#include <QAction>
#include <QMdiArea>
#include <QPushButton>

namespace ksbcc {

VideoDesk *installVideoExtensions(Master &master)
{
    auto *desk = new VideoDesk(&master.serverModel(), &master.state(), master.windowArea(), &HttpClient::instance(),
                               &master);
    auto *follower = new CameraFollower(desk);
    QObject::connect(master.serverEditor(), &ServerListEditor::serverReplaced, follower, &CameraFollower::serverReplaced);

    QObject::connect(master.seeCamerasButton(), &QPushButton::clicked, desk, [desk, &master] {
        desk->SeeCameras(master.cameraModel().checkedKeys());
    });

    // F11: the active grid or viewer window full screen (inside it, F11 or Esc comes back).
    auto *fullScreen = new QAction(Translate(QStringLiteral("Full screen")), &master);
    fullScreen->setObjectName(QStringLiteral("FullScreenAction"));
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    fullScreen->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(fullScreen, &QAction::triggered, desk, [&master] {
        if (QMdiArea *area = master.windowArea())
            FullScreenHost::toggle(area->currentSubWindow());
    });
    master.addAction(fullScreen);

    // A window leaving or entering the area leaves the full screen it has there first.
    if (WindowWall *wall = WindowWall::of(master.windowArea()))
        wall->setLeaveFullScreen([](QMdiSubWindow *window) { FullScreenHost::leave(window); });
    return desk;
}

} // namespace ksbcc
