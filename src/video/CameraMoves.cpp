#include "video/CameraMoves.h"

#include "video/CameraSource.h"

namespace ksbcc {

QHash<QString, QString> cameraMoves(const QStringList &oldKeys, const QStringList &newKeys)
{
    QHash<QString, QString> byDevice;
    for (const QString &key : newKeys) {
        const std::optional<CameraLine> camera = cameraLineFromKey(key);
        // A device listed twice is ambiguous: the first one counts, as in the tree's order.
        if (camera && !camera->device.isEmpty() && !byDevice.contains(camera->device))
            byDevice.insert(camera->device, key);
    }
    QHash<QString, QString> moves;
    for (const QString &key : oldKeys) {
        const std::optional<CameraLine> camera = cameraLineFromKey(key);
        if (!camera || camera->device.isEmpty())
            continue;
        const QString moved = byDevice.value(camera->device);
        if (!moved.isEmpty())
            moves.insert(key, moved);
    }
    return moves;
}

} // namespace ksbcc
