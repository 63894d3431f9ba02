// The providing power source on Linux, read from the kernel's power-supply class
// (/sys/class/power_supply, or the folder named by VELTO_POWER_SUPPLY_ROOT).
//
// Not for battery levels or charging details; only the word the monitor's lines show.
#ifndef VELTO_TOOLS_POWER_MONITOR_POWER_SOURCE_H_
#define VELTO_TOOLS_POWER_MONITOR_POWER_SOURCE_H_

namespace velto {

// Returns "ac" when a supply of type Mains is online, else "battery" when a supply of
// type Battery is discharging, else "unknown" (also when the folder cannot be read).
// The text is static.
[[nodiscard]] const char* readPowerWord();

}  // namespace velto

#endif  // VELTO_TOOLS_POWER_MONITOR_POWER_SOURCE_H_
