#pragma once

class QMenu;

namespace ksbcc {

class ServerHealth;

// The health panel's context menu: "Check now" and how often the servers are checked (stored
// for the next start). The current interval is ticked; a hand-set one in the settings ticks none.
void fillHealthMenu(QMenu *menu, ServerHealth *health);

} // namespace ksbcc
