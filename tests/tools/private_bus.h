// Test support for programs that talk D-Bus: a private bus (dbus-daemon in a temporary
// folder) with a client connection of the test's own, and python-dbusmock services started
// on it from a template.
//
// Not a session manager: the bus lives as long as the object, and the programs under test
// are pointed at it through DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS.
#ifndef VELTO_TESTS_TOOLS_PRIVATE_BUS_H_
#define VELTO_TESTS_TOOLS_PRIVATE_BUS_H_

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

#include "tests/tools/child_process.h"

namespace velto::testing {

// A private bus. Construction fails the test (ADD_FAILURE) when dbus-daemon cannot start or
// be reached; `ready()` then answers false.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] bool ready() const { return ready_; }
  // The bus address to hand a program under test.
  [[nodiscard]] const std::string& address() const { return address_; }
  // The test's own connection to the bus.
  [[nodiscard]] sd_bus* bus() const { return bus_; }

  // Starts python-dbusmock with `dbusmockTemplate` (a template's name or a file) on this bus,
  // handed to it through the environment variable `addressVariable`, and waits until it owns
  // `busName`. False, after ADD_FAILURE, when it does not come up. One mock per bus.
  [[nodiscard]] bool startMock(const std::string& dbusmockTemplate,
                               const std::string& addressVariable, const std::string& busName);

 private:
  TempFolder folder_;
  std::unique_ptr<ChildProcess> daemon_;
  std::unique_ptr<ChildProcess> mock_;
  sd_bus* bus_ = nullptr;
  std::string address_;
  bool ready_ = false;
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_TOOLS_PRIVATE_BUS_H_
