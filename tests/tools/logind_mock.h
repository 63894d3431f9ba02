// Test support for velto-power-monitor: a private system bus (private_bus.h) with logind
// played by python-dbusmock (tests/tools/logind_template.py), and a fake
// /sys/class/power_supply tree.
//
// Not a logind: only Inhibit, ListInhibitors and the PrepareForSleep signal are used.
#ifndef VELTO_TESTS_TOOLS_LOGIND_MOCK_H_
#define VELTO_TESTS_TOOLS_LOGIND_MOCK_H_

#include <systemd/sd-bus.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/child_process.h"
#include "tests/tools/private_bus.h"

namespace velto::testing {

// One inhibitor lock as logind lists it.
struct Inhibitor {
  std::string what;
  std::string who;
  std::string why;
  std::string mode;
  bool operator==(const Inhibitor&) const = default;
};
void PrintTo(const Inhibitor& inhibitor, std::ostream* out);

// A private bus, optionally with the logind mock on it. Construction fails the test
// (ADD_FAILURE) when dbus-daemon or the mock cannot start; `ready()` then answers false.
class LogindBus {
 public:
  explicit LogindBus(bool withLogind = true);
  LogindBus(const LogindBus&) = delete;
  LogindBus& operator=(const LogindBus&) = delete;

  [[nodiscard]] bool ready() const { return ready_; }
  // The bus address to hand the monitor as DBUS_SYSTEM_BUS_ADDRESS.
  [[nodiscard]] const std::string& address() const { return bus_.address(); }
  // The inhibitor locks logind holds now, in the order taken.
  [[nodiscard]] std::vector<Inhibitor> inhibitors();
  // Has logind send PrepareForSleep(`sleeping`).
  void emitPrepareForSleep(bool sleeping);

 private:
  PrivateBus bus_;
  bool ready_ = false;
};

// A fake power-supply tree, to hand the monitor as VELTO_POWER_SUPPLY_ROOT.
class PowerSupplies {
 public:
  // Adds or changes a supply of type Mains.
  void setMains(const std::string& name, bool online) const;
  // Adds or changes a supply of type Battery with the given status ("Discharging", ...).
  void setBattery(const std::string& name, const std::string& status) const;
  [[nodiscard]] const std::string& root() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

// The exact "online" line the monitor prints.
[[nodiscard]] std::string onlineLine(const std::string& power, bool assertionActive,
                                     bool awake = true);
// The exact "suspend" and "resume" lines.
[[nodiscard]] std::string suspendLine(const std::string& power);
[[nodiscard]] std::string resumeLine(const std::string& power);

}  // namespace velto::testing

#endif  // VELTO_TESTS_TOOLS_LOGIND_MOCK_H_
