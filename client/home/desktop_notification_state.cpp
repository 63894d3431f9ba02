// The desktop's notification state, read from the freedesktop notification service.
#include "client/home/desktop_notification_state.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/core/internal/sd_bus_owners.h"

namespace velto {
namespace {

using sdbus::Bus;
using sdbus::Error;
using sdbus::Message;

// Works out the notification state by asking the session bus two questions: whether the
// notification service has an owner, and which capabilities it lists. Every request goes through
// `call`, and each failure is turned into a plain false, so the result falls back to denied or to
// no sound without an error reaching the caller.
constexpr const char* kService = sdbus::kNotificationsService;
constexpr const char* kPath = sdbus::kNotificationsPath;
constexpr const char* kInterface = sdbus::kNotificationsInterface;
// Two seconds. It must not be 0, which sd-bus takes as a request for its own default timeout.
constexpr std::uint64_t kCallTimeoutMicroseconds = 2'000'000;

// Owns a null-terminated string array as sd_bus_message_read_strv allocates it: each string and
// then the array itself must be freed. A null array is fine.
struct Strings {
  char** strings = nullptr;
  ~Strings() {
    for (char** s = strings; s != nullptr && *s != nullptr; ++s) std::free(*s);
    std::free(static_cast<void*>(strings));
  }
};

// Calls `member` with one text argument or none, without starting a service; false when the
// call fails.
bool call(sd_bus* bus, const char* destination, const char* path, const char* interface,
          const char* member, const char* argument, Message& reply) {
  Message request;
  int r = sd_bus_message_new_method_call(bus, &request.message, destination, path, interface,
                                         member);
  // Without this, a call to an absent service could make the bus launch it, and merely reading the
  // state would change it.
  if (r >= 0) r = sd_bus_message_set_auto_start(request.message, 0);
  if (r >= 0 && argument != nullptr) r = sd_bus_message_append(request.message, "s", argument);
  if (r < 0) return false;
  Error error;
  return sd_bus_call(bus, request.message, kCallTimeoutMicroseconds, &error.error,
                     &reply.message) >= 0;
}

bool serviceIsThere(sd_bus* bus) {
  Message reply;
  // Asked of the bus itself, not of the notification service, so an absent service gives a clear
  // "no".
  if (!call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", kService, reply)) {
    return false;
  }
  // An int because sd-bus writes a "b" value as a full int; a C++ bool would be too small for it.
  int owned = 0;
  return sd_bus_message_read(reply.message, "b", &owned) >= 0 && owned != 0;
}

bool playsSound(sd_bus* bus) {
  Message reply;
  if (!call(bus, kService, kPath, kInterface, "GetCapabilities", nullptr, reply)) return false;
  Strings capabilities;
  if (sd_bus_message_read_strv(reply.message, &capabilities.strings) < 0) return false;
  for (char** s = capabilities.strings; s != nullptr && *s != nullptr; ++s) {
    if (std::strcmp(*s, "sound") == 0) return true;
  }
  return false;
}

}  // namespace

SystemNotificationState desktopNotificationState() {
  using Authorization = SystemNotificationState::Authorization;
  const SystemNotificationState denied{Authorization::denied, false, false, false};
  Bus bus;
  // The order matters: the service is looked up only once the bus has opened.
  if (sd_bus_open_user(&bus.bus) < 0 || !serviceIsThere(bus.bus)) return denied;
  // A failed capability query costs only the sound; the state stays authorized with alerts.
  return SystemNotificationState{Authorization::authorized, true, false, playsSound(bus.bus)};
}

}  // namespace velto
