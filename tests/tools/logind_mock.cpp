#include "tests/tools/logind_mock.h"

#include <time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdint>

namespace velto::testing {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";

std::uint64_t monotonicMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

int onNameOwned(sd_bus_message*, void* userdata, sd_bus_error*) {
  *static_cast<bool*>(userdata) = true;
  return 0;
}

std::string busConfig(const std::string& socketPath) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>system</type>\n"
         "  <listen>unix:path=" + socketPath + "</listen>\n"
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

LogindBus::LogindBus(bool withLogind) {
  folder_.writeFile("bus.conf", busConfig(folder_.path() + "/bus"));
  ChildOptions daemon;
  daemon.argv = {VELTO_DBUS_DAEMON, "--config-file=" + folder_.path() + "/bus.conf",
                 "--nofork", "--print-address=1"};
  daemon_ = std::make_unique<ChildProcess>(daemon);
  const std::optional<std::string> address = daemon_->readLine();
  if (!address || address->empty()) {
    ADD_FAILURE() << "dbus-daemon did not start: " << daemon_->errorText();
    return;
  }
  address_ = *address;

  int r = sd_bus_new(&bus_);
  if (r >= 0) r = sd_bus_set_address(bus_, address_.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(bus_, 1);
  if (r >= 0) r = sd_bus_start(bus_);
  if (r < 0) {
    ADD_FAILURE() << "cannot connect to the test bus: " << std::strerror(-r);
    return;
  }
  if (!withLogind) {
    ready_ = true;
    return;
  }

  // Watch for logind's name before starting the mock, so its arrival cannot be missed.
  bool owned = false;
  r = sd_bus_add_match(bus_, nullptr,
                       "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',"
                       "arg0='org.freedesktop.login1'",
                       onNameOwned, &owned);
  if (r < 0) {
    ADD_FAILURE() << "cannot watch the bus names: " << std::strerror(-r);
    return;
  }
  ChildOptions mock;
  mock.argv = {VELTO_SYSTEM_PYTHON, "-m", "dbusmock", "--template", VELTO_LOGIND_TEMPLATE};
  mock.setEnv = {{"DBUS_SYSTEM_BUS_ADDRESS", address_}};
  mock.unsetEnv = {"DBUS_SESSION_BUS_ADDRESS", "PYTHONPATH", "PYTHONHOME"};
  mock.outputPath = folder_.path() + "/mock.log";
  mock_ = std::make_unique<ChildProcess>(mock);
  const std::uint64_t deadline = monotonicMicroseconds() + 20000000;
  while (!owned) {
    r = sd_bus_process(bus_, nullptr);
    if (r < 0) break;
    if (r > 0) continue;
    const std::uint64_t now = monotonicMicroseconds();
    if (now >= deadline) break;
    r = sd_bus_wait(bus_, deadline - now);
    if (r < 0 && r != -EINTR) break;
  }
  if (!owned) {
    ADD_FAILURE() << "the logind mock did not come up: " << mock_->errorText();
    return;
  }
  ready_ = true;
}

LogindBus::~LogindBus() {
  sd_bus_flush_close_unref(bus_);
  mock_.reset();
  daemon_.reset();
}

std::vector<Inhibitor> LogindBus::inhibitors() {
  std::vector<Inhibitor> result;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int r = sd_bus_call_method(bus_, kLogindName, kLogindPath, "org.freedesktop.login1.Manager",
                             "ListInhibitors", &error, &reply, "");
  if (r < 0) {
    ADD_FAILURE() << "ListInhibitors failed: " << (error.message ? error.message : "");
    sd_bus_error_free(&error);
    return result;
  }
  r = sd_bus_message_enter_container(reply, 'a', "(ssssuu)");
  const char* what = nullptr;
  const char* who = nullptr;
  const char* why = nullptr;
  const char* mode = nullptr;
  std::uint32_t uid = 0;
  std::uint32_t pid = 0;
  while (r >= 0 &&
         sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid) > 0) {
    result.push_back({what, who, why, mode});
  }
  sd_bus_message_unref(reply);
  return result;
}

void LogindBus::emitPrepareForSleep(bool sleeping) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r = sd_bus_call_method(bus_, kLogindName, kLogindPath, "org.freedesktop.DBus.Mock",
                                   "EmitSignal", &error, nullptr, "sssav",
                                   "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1,
                                   "b", sleeping ? 1 : 0);
  if (r < 0) ADD_FAILURE() << "EmitSignal failed: " << (error.message ? error.message : "");
  sd_bus_error_free(&error);
}

void PrintTo(const Inhibitor& inhibitor, std::ostream* out) {
  *out << "{" << inhibitor.what << ", " << inhibitor.who << ", \"" << inhibitor.why << "\", "
       << inhibitor.mode << "}";
}

void PowerSupplies::setMains(const std::string& name, bool online) const {
  folder_.writeFile(name + "/type", "Mains\n");
  folder_.writeFile(name + "/online", online ? "1\n" : "0\n");
}

void PowerSupplies::setBattery(const std::string& name, const std::string& status) const {
  folder_.writeFile(name + "/type", "Battery\n");
  folder_.writeFile(name + "/status", status + "\n");
}

std::string onlineLine(const std::string& power, bool assertionActive, bool awake) {
  return "{\"event\":\"online\",\"source\":\"iokit\",\"power\":\"" + power +
         "\",\"assertion_active\":" + (assertionActive ? "true" : "false") +
         ",\"awake\":" + (awake ? "true" : "false") + "}";
}

std::string suspendLine(const std::string& power) {
  return "{\"event\":\"suspend\",\"source\":\"iokit\",\"power\":\"" + power +
         "\",\"assertion_active\":false,\"awake\":false}";
}

std::string resumeLine(const std::string& power) {
  return "{\"event\":\"resume\",\"source\":\"iokit\",\"power\":\"" + power +
         "\",\"assertion_active\":false,\"awake\":true}";
}

}  // namespace velto::testing
