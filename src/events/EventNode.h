#pragma once

#include "events/Event.h"

namespace ksbcc {

class ServerTreeModel;

// The tree node an event is about: the input, output, camera or alert of that name on its
// server, else the server node itself. The server is found by its address (and its text, when
// several share one). "" when it is not in the tree any more.
QString nodeForEvent(const ServerTreeModel &tree, const Event &e);

} // namespace ksbcc
