#pragma once

#include "protocol/ServerOrigin.h"

#include <QString>
#include <QStringList>

namespace ksbcc {

class ServerTreeModel;

// A camera's stream address comes from its server's report and gets that server's user name
// and password. They go only to the server's own scheme, host and port, unless the operator
// allowed other hosts for that server; never from HTTPS down to plain HTTP.

// Why `streamBase` may not carry the credentials of the server reached at `own`; "" when it may.
QString foreignStreamReason(const QString &streamBase, const ServerOrigin &own, bool otherHostsAllowed);

// The server's own origin as the tree knows it: its stored address, or for a dynamic-address
// account the address its latest look-up gave (invalid while there is none).
ServerOrigin serverOrigin(const ServerTreeModel &tree, const QString &serverKey);

// foreignStreamReason for a camera node of the tree ("" also for a key that is no camera there).
QString streamRefusal(const ServerTreeModel &tree, const QString &cameraKey);

// The server's cameras whose stream address is refused, as "name: reason".
QStringList refusedCameras(const ServerTreeModel &tree, const QString &serverKey);

} // namespace ksbcc
