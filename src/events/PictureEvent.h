#pragma once

#include "events/Event.h"

namespace ksbcc {

class ServerTreeModel;

// The event of a camera in an open window that lost its picture ("picture" to "no signal") or
// got it back. The server is named by its node's text (its address when the node is gone) and
// its address, never by its key; the subject is the camera's name.
Event pictureEvent(const ServerTreeModel &tree, const QString &cameraKey, const QString &serverKey, bool lost,
                   const QDateTime &time);

} // namespace ksbcc
