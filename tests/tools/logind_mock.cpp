/*
 * Gives the monitor tests their surroundings: login manager calls over a private bus, a folder of
 * power-supply files, and the exact lines to expect. The bus calls wait for the mock's reply and
 * turn an error into a test failure, so tests check ready() before using them. A sleep signal is
 * only handed to the mock, so a test must read the monitor's next line to know that it has
 * reacted.
 */
#include "tests/tools/logind_mock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velto::testing {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";

}  // namespace

LogindBus::LogindBus(bool withLogind) {
  if (!bus_.ready()) return;
  // Without logind the mock is never started and the running bus alone counts as ready.
  ready_ =
      !withLogind || bus_.startMock(VELTO_LOGIND_TEMPLATE, "DBUS_SYSTEM_BUS_ADDRESS", kLogindName);
}

std::vector<Inhibitor> LogindBus::inhibitors() {
  std::vector<Inhibitor> result;
  sd_bus_error error{};  // SD_BUS_ERROR_NULL is a C compound literal
  sd_bus_message* reply = nullptr;
  int r = sd_bus_call_method(bus_.bus(), kLogindName, kLogindPath, "org.freedesktop.login1.Manager",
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
  // The read gives zero at the end of the array and a negative number on an error, and either ends
  // the loop. If the array could not be entered, the list stays empty.
  while (r >= 0 &&
         sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid) > 0) {
    // The strings belong to the reply, so they are copied before it is released. User and process
    // ids are read only because the signature has them; they differ from run to run and are left
    // out.
    result.push_back({what, who, why, mode});
  }
  sd_bus_message_unref(reply);
  return result;
}

void LogindBus::emitPrepareForSleep(bool sleeping) {
  sd_bus_error error{};  // SD_BUS_ERROR_NULL is a C compound literal
  // After the interface and signal name come the signal's signature and an array with one variant,
  // itself a boolean. Variadic booleans travel as int, hence 1 or 0.
  const int r =
      sd_bus_call_method(bus_.bus(), kLogindName, kLogindPath, "org.freedesktop.DBus.Mock",
                         "EmitSignal", &error, nullptr, "sssav", "org.freedesktop.login1.Manager",
                         "PrepareForSleep", "b", 1, "b", sleeping ? 1 : 0);
  if (r < 0) ADD_FAILURE() << "EmitSignal failed: " << (error.message ? error.message : "");
  sd_bus_error_free(&error);
}

// GoogleTest finds this by its name and argument type and uses it to show locks in failure
// messages.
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

// Has no line feed, since readLine strips it. The power word goes in unescaped.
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
