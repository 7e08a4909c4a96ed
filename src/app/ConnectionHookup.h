#pragma once

namespace ksbcc {

class ConnectionRecords;
class Master;

// Keeps every server's latest query outcome (from the refresh and the health poll), shows why a
// server does not answer in its tool tip and in status panel 3, and adds Help -> "Connection
// report...". After installRefresh and installHealth.
ConnectionRecords *installConnectionRecords(Master &master);

} // namespace ksbcc
