// velto-power-monitor's link to logind over the system bus (sd-bus): the PrepareForSleep
// notices, inhibitor locks (the sleep delay that lets the monitor answer a coming sleep,
// and the idle block that keeps the machine awake), and a bounded wait for notices.
//
// Not a general D-Bus client: every call here is one the monitor makes.
#ifndef VELTO_TOOLS_POWER_MONITOR_LOGIND_H_
#define VELTO_TOOLS_POWER_MONITOR_LOGIND_H_

#include <systemd/sd-bus.h>

#include <csignal>
#include <cstdint>

namespace velto {

// Called for each PrepareForSleep notice from logind: `sleeping` true before sleep, false
// after waking or when the sleep did not happen.
using SleepNoticeHandler = void (*)(bool sleeping, void* context);

// Opens the system bus (DBUS_SYSTEM_BUS_ADDRESS when set). Returns null when there is none.
[[nodiscard]] sd_bus* openSystemBus();

// Subscribes `handler` to PrepareForSleep signals sent by logind's own bus name. Returns
// the subscription (dropped with sd_bus_slot_unref), or null when the bus refused it.
[[nodiscard]] sd_bus_slot* watchSleepNotices(sd_bus* bus, SleepNoticeHandler handler,
                                             void* context);

// Takes a logind inhibitor lock for "Velto" (`what` "sleep" or "idle", `mode` "delay" or
// "block"). Returns the lock's descriptor, held until closed, or -1 when logind refused
// or is not there.
[[nodiscard]] int takeInhibitor(sd_bus* bus, const char* what, const char* why, const char* mode);

// Releases a lock taken by takeInhibitor by closing its descriptor. Returns false when the
// close failed.
[[nodiscard]] bool releaseInhibitor(int fd);

// Handles bus traffic, calling the sleep handler as notices arrive: what is queued, then
// what arrives within one wait of at most `usec` microseconds (none when `stop` is set).
// Returns false when the bus connection failed.
[[nodiscard]] bool runBusFor(sd_bus* bus, std::uint64_t usec, const volatile std::sig_atomic_t& stop);

}  // namespace velto

#endif  // VELTO_TOOLS_POWER_MONITOR_LOGIND_H_
