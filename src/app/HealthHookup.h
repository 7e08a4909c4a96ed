#pragma once

namespace ksbcc {

class Master;
class ServerHealth;
class ServerRefresh;

// Puts the background health poll behind the main window: a child polling at the interval of
// the "HealthPollSeconds" setting, fed by the refresh's answers too (when refresh is given), and
// a status bar panel "healthPanel" counting the servers online (its context menu changes the
// interval).
ServerHealth *installHealth(Master &master, ServerRefresh *refresh);

} // namespace ksbcc
