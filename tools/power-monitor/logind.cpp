#include "tools/power-monitor/logind.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velto {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";

struct SleepWatch {
  SleepNoticeHandler handler;
  void* context;
};

int onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*) {
  int sleeping = 0;
  if (sd_bus_message_read(message, "b", &sleeping) < 0) return 0;
  const auto* watch = static_cast<const SleepWatch*>(userdata);
  watch->handler(sleeping != 0, watch->context);
  return 0;
}

// Handles every message already received. False when the connection failed.
bool processPending(sd_bus* bus) {
  for (;;) {
    const int processed = sd_bus_process(bus, nullptr);
    if (processed < 0) return false;
    if (processed == 0) return true;
  }
}

}  // namespace

sd_bus* openSystemBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  return bus;
}

sd_bus_slot* watchSleepNotices(sd_bus* bus, SleepNoticeHandler handler, void* context) {
  // One watch per process; it lives as long as the subscription.
  static SleepWatch watch;
  watch = SleepWatch{handler, context};
  sd_bus_slot* slot = nullptr;
  // The sender match makes the bus deliver only what logind's current owner sends.
  if (sd_bus_match_signal(bus, &slot, kLogindName, kLogindPath, kManagerInterface,
                          "PrepareForSleep", onPrepareForSleep, &watch) < 0) {
    return nullptr;
  }
  return slot;
}

int takeInhibitor(sd_bus* bus, const char* what, const char* why, const char* mode) {
  sd_bus_error error{};  // SD_BUS_ERROR_NULL is a C compound literal
  sd_bus_message* reply = nullptr;
  const int called = sd_bus_call_method(bus, kLogindName, kLogindPath, kManagerInterface,
                                        "Inhibit", &error, &reply, "ssss", what, "Velto", why,
                                        mode);
  sd_bus_error_free(&error);
  if (called < 0) return -1;
  int received = -1;
  int fd = -1;
  // The reply owns its descriptor; keep a copy of our own.
  if (sd_bus_message_read(reply, "h", &received) >= 0) {
    fd = ::fcntl(received, F_DUPFD_CLOEXEC, 3);
  }
  sd_bus_message_unref(reply);
  return fd;
}

bool releaseInhibitor(int fd) { return ::close(fd) == 0; }

bool runBusFor(sd_bus* bus, std::uint64_t usec, const volatile std::sig_atomic_t& stop) {
  if (!processPending(bus)) return false;
  if (stop != 0) return true;
  // One wait, not a deadline on the clock: a turn must end even when the clock stands still.
  const int waited = sd_bus_wait(bus, usec);
  if (waited < 0 && waited != -EINTR) return false;
  return processPending(bus);
}

}  // namespace velto
