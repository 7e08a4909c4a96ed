#pragma once

#include "servers/ServerRecord.h"
#include "session/ViewerFile.h"

#include <QList>

#include <optional>

namespace ksbcc {

// A viewer file may be saved without its servers' passwords (it is made to be mailed). Opening
// one, each server whose cells have no password gets it once: from the operator's own server
// list where the address matches, otherwise as typed by the operator.

// The servers of cells saved without a password, each once (address ignoring case, and user),
// in cell order.
QList<ServerRecord> serversWithoutPassword(const ViewerFile &file);

// The operator's own record for such a server: the same address and user first, else the same
// address (its user then goes with its password). Nothing when the list has no such address.
std::optional<ServerRecord> ownRecordFor(const QList<ServerRecord> &own, const ServerRecord &server);

// The cells of `server` (address ignoring case, user) take `credentials`' user and password; with
// nothing, they are emptied (nothing is asked of that server).
void giveViewerPassword(ViewerFile &file, const ServerRecord &server, const std::optional<ServerRecord> &credentials);

} // namespace ksbcc
