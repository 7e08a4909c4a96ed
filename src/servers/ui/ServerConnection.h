#pragma once

#include "servers/ui/AddServer.h"

namespace ksbcc {

// The editor's connection test: a status query (cameras only) with the 10 s per-phase limit.
void testServerConnection(const ServerRecord &record, std::function<void(ServerTestResult)> done);

// Sends a server its new name ("chgsysn=" in the login-in-path form), looking up a
// dynamic-address account first; returns at once. The reply is not looked at: the next refresh
// shows whatever name the server reports.
void sendServerName(const ServerRecord &record, const QString &name);

} // namespace ksbcc
