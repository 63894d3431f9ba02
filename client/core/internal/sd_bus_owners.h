// Owners of what sd-bus hands out, and the names of the freedesktop notification service, for
// the parts of the client that speak to the session bus (the desktop's notification state,
// the notice service's notifier). Internal to the project: used by the library's sources
// and the programs built with it, never installed.
#ifndef VELTO_CLIENT_CORE_INTERNAL_SD_BUS_OWNERS_H_
#define VELTO_CLIENT_CORE_INTERNAL_SD_BUS_OWNERS_H_

#include <systemd/sd-bus.h>

namespace velto::sdbus {

// The freedesktop notification service.
inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";

struct Bus {
  sd_bus* bus = nullptr;
  Bus() = default;
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  ~Bus() { sd_bus_flush_close_unref(bus); }
};

struct Message {
  sd_bus_message* message = nullptr;
  Message() = default;
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  ~Message() { sd_bus_message_unref(message); }
};

struct Error {
  // Zeroed, as SD_BUS_ERROR_NULL makes it; that macro is a C compound literal, not C++.
  sd_bus_error error{};
  Error() = default;
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  ~Error() { sd_bus_error_free(&error); }
};

}  // namespace velto::sdbus

#endif  // VELTO_CLIENT_CORE_INTERNAL_SD_BUS_OWNERS_H_
