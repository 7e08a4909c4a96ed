/*
 * Gives the main window a video desk, parented to it, and wires the camera list button to that
 * desk; videoDesk finds the desk again later by its object name.
 */
#include "video/ui/VideoExtensions.h"

#include "app/Master.h"
#include "protocol/HttpClient.h"
#include "servers/CameraListModel.h"
#include "servers/ServerTreeModel.h"
#include "video/ui/VideoDesk.h"

#include <QPushButton>

namespace ksbcc {

void installVideoExtensions(Master &master)
{
    auto *desk = new VideoDesk(&master.serverModel(), &master.state(), master.windowArea(), &HttpClient::instance(),
                               &master);
    // videoDesk looks for exactly this name among the master's direct children, so the two strings
    // must stay equal.
    desk->setObjectName(QStringLiteral("VideoDesk"));

    QObject::connect(master.seeCamerasButton(), &QPushButton::clicked, desk, [desk, &master] {
        desk->SeeCameras(master.cameraModel().checkedKeys());
    });
}

VideoDesk *videoDesk(const Master &master)
{
    return master.findChild<VideoDesk *>(QStringLiteral("VideoDesk"), Qt::FindDirectChildrenOnly);
}

} // namespace ksbcc
