#pragma once

namespace fleetsim {

class CommandRegistry;

// Remote administration: arm/disarm, outputs, password change, clock, start-up log,
// messages, alerts, device start and reconnect, reboot/shutdown/exit.
//
// Knobs in ServerState::extra: "startlog" (the log text, CR LF line ends),
// "dropOffMs" (how long reboot/shutdown/exitapp keep the server away, default 1500).
// Effects the next status report shows: armed, output states, password, Date.
// Kept for tests in extra: "message", "activatedAlerts", "startedDevices",
// "reconnects" (lists joined by ","), "lastPowerCommand".
void registerAdminEndpoints(CommandRegistry &registry);

} // namespace fleetsim
