/*
 * Runs a throwaway D-Bus daemon from a generated config and connects an sd-bus client to it. The
 * constructor sets the ready flag only after the daemon has printed its address and the client has
 * started, and starting a mock depends on that flag. That same client connection then watches for
 * the mock's bus name, in a loop that processes messages by hand until the name changes owner or
 * time runs out.
 */
#include "tests/tools/private_bus.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velto::testing {
namespace {

std::uint64_t monotonicMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Two seconds and 5000999 nanoseconds give 2005000; the part below a microsecond is dropped.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

int onNameOwned(sd_bus_message*, void* userdata, sd_bus_error*) {
  *static_cast<bool*>(userdata) = true;
  // Zero lets sd-bus offer the message to other handlers too.
  return 0;
}

std::string busConfig(const std::string& socketPath) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>system</type>\n"
         "  <listen>unix:path=" +
         socketPath +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <allow own=\"*\"/>\n"
         "    <allow send_destination=\"*\"/>\n"
         "    <allow receive_sender=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

}  // namespace

PrivateBus::PrivateBus() {
  folder_.writeFile("bus.conf", busConfig(folder_.path() + "/bus"));
  ChildOptions daemon;
  // Staying in the foreground keeps the daemon our direct child; the address goes to its
  // descriptor 1, where the line is read.
  daemon.argv = {VELTO_DBUS_DAEMON, "--config-file=" + folder_.path() + "/bus.conf", "--nofork",
                 "--print-address=1"};
  daemon_ = std::make_unique<ChildProcess>(daemon);
  const std::optional<std::string> address = daemon_->readLine();
  if (!address || address->empty()) {
    ADD_FAILURE() << "dbus-daemon did not start: " << daemon_->errorText();
    return;
  }
  address_ = *address;

  int r = sd_bus_new(&bus_);
  // Each step runs only if the one before succeeded, so r keeps the first negative errno.
  if (r >= 0) r = sd_bus_set_address(bus_, address_.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(bus_, 1);
  if (r >= 0) r = sd_bus_start(bus_);
  if (r < 0) {
    ADD_FAILURE() << "cannot connect to the test bus: " << std::strerror(-r);
    return;
  }
  ready_ = true;
}

PrivateBus::~PrivateBus() {
  // Flushing needs the daemon still running, so the connection closes first. A null connection,
  // left by a failed start, is accepted.
  sd_bus_flush_close_unref(bus_);
  mock_.reset();
  daemon_.reset();
}

bool PrivateBus::startMock(const std::string& dbusmockTemplate, const std::string& addressVariable,
                           const std::string& busName) {
  if (!ready_) return false;
  // Watch for the name before starting the mock, so its arrival cannot be missed.
  bool owned = false;
  sd_bus_slot* watch = nullptr;
  const std::string match =
      "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" + busName +
      "'";
  int r = sd_bus_add_match(bus_, &watch, match.c_str(), onNameOwned, &owned);
  if (r < 0) {
    ADD_FAILURE() << "cannot watch the bus names: " << std::strerror(-r);
    return false;
  }
  ChildOptions mock;
  mock.argv = {VELTO_SYSTEM_PYTHON, "-m", "dbusmock", "--template", dbusmockTemplate};
  mock.setEnv = {{addressVariable, address_}};
  mock.unsetEnv = {"PYTHONPATH", "PYTHONHOME"};
  for (const char* other : {"DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
    // With DBUS_SYSTEM_BUS_ADDRESS as the chosen variable, only the session one is removed.
    if (addressVariable != other) mock.unsetEnv.push_back(other);
  }
  mock.outputPath = folder_.path() + "/mock.log";
  mock_ = std::make_unique<ChildProcess>(mock);
  const std::uint64_t deadline = monotonicMicroseconds() + 20000000;
  while (!owned) {
    r = sd_bus_process(bus_, nullptr);
    if (r < 0) break;
    // A positive result means something was handled and more may be queued, so process again
    // before sleeping.
    if (r > 0) continue;
    const std::uint64_t now = monotonicMicroseconds();
    if (now >= deadline) break;
    // Sleeps at most for what is left of the 20 seconds; a signal only causes another round.
    r = sd_bus_wait(bus_, deadline - now);
    if (r < 0 && r != -EINTR) break;
  }
  // The match holds a pointer to the local flag, so it must go before this function returns.
  sd_bus_slot_unref(watch);
  if (!owned) {
    ADD_FAILURE() << "the " << dbusmockTemplate << " mock did not come up: " << mock_->errorText();
    return false;
  }
  return true;
}

}  // namespace velto::testing
