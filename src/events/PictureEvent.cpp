/*
 * Builds the event for a camera that lost or regained its picture; user and address come from
 * decoding the server key, and the server's text comes from the tree node while the node still
 * exists.
 */
#include "events/PictureEvent.h"

#include "events/LiveState.h"
#include "servers/CameraLine.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"

namespace ksbcc {

Event pictureEvent(const ServerTreeModel &tree, const QString &cameraKey, const QString &serverKey, bool lost,
                   const QDateTime &time)
{
    Event e;
    e.time = time;
    const ServerRecord record = decodeServerKey(serverKey);
    e.address = record.address;
    e.user = record.user;
    e.server = eventServerText(tree.contains(serverKey) ? tree.text(serverKey) : QString(), e.address);
    e.kind = EventKind::Picture;
    // The subject stays empty when the camera key does not parse.
    if (const std::optional<CameraLine> camera = cameraLineFromKey(cameraKey))
        e.subject = camera->name;
    e.from = lost ? value::picture() : value::noSignal();
    e.to = lost ? value::noSignal() : value::picture();
    return e;
}

} // namespace ksbcc
