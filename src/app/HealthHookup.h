#pragma once

namespace ksbcc {

class Master;
class ServerHealth;

// Puts the background health poll behind the main window: a child "serverHealth" polling at the
// interval of the "HealthPollSeconds" setting, fed by the refresh's answers too, and a status bar
// panel "healthPanel" counting the servers online (its context menu changes the interval).
// Install after the refresh engine.
ServerHealth *installHealth(Master &master);

} // namespace ksbcc
