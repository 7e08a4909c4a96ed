#pragma once

namespace ksbcc {

class ConnectionRecords;
class Master;
class ServerHealth;
class ServerRefresh;

// Keeps every server's latest query outcome (from the refresh and the health poll), shows why a
// server does not answer in its tool tip and in status panel 3, and adds Help -> "Connection
// report...". Either source may be nullptr.
ConnectionRecords *installConnectionRecords(Master &master, ServerRefresh *refresh, ServerHealth *health);

} // namespace ksbcc
