// The desktop's notification state against a private session bus, with python-dbusmock's
// notification daemon standing in for the desktop's.
#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <string>

#include "client/home/desktop_notification_state.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/private_bus.h"

namespace velto {
namespace {

using Authorization = SystemNotificationState::Authorization;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// The result expected whenever no notification service can be reached, whatever the cause.
const SystemNotificationState kDenied{Authorization::denied, false, false, false};

// Makes the mock's GetCapabilities answer `capabilities` (a Python list).
void answerCapabilities(const testing::PrivateBus& bus, const std::string& capabilities) {
  // sd-bus needs an error that starts out zeroed. It may own its message, so it is freed after the
  // message has been printed.
  sd_bus_error error{};
  // The mock runs this as Python and returns what ret holds, so the argument must be a valid list
  // literal.
  const std::string code = "ret = " + capabilities;
  // The five strings are the interface, the method name, its input signature (empty for no
  // arguments), its output signature ("as", an array of strings) and the code.
  const int r = sd_bus_call_method(bus.bus(), kService, kPath, "org.freedesktop.DBus.Mock",
                                   "AddMethod", &error, nullptr, "sssss", kService,
                                   "GetCapabilities", "", "as", code.c_str());
  EXPECT_GE(r, 0) << (error.message ? error.message : "");
  sd_bus_error_free(&error);
}

TEST(DesktopNotificationState, AServiceOnTheBusAuthorizesAlerts) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  ASSERT_TRUE(bus.startMock("notification_daemon", "DBUS_SESSION_BUS_ADDRESS", kService));
  ScopedEnvironment environment;
  // The function under test takes no bus argument, so the environment has to lead it to the
  // private one.
  environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());

  // The daemon's own capabilities hold no "sound".
  EXPECT_EQ(desktopNotificationState(),
            (SystemNotificationState{Authorization::authorized, true, false, false}));
  answerCapabilities(bus, "['body', 'sound']");
  EXPECT_EQ(desktopNotificationState(),
            (SystemNotificationState{Authorization::authorized, true, false, true}));
  // The capability has to be exactly "sound"; neither another case nor a longer word will do.
  answerCapabilities(bus, "['body', 'Sound', 'sounds']");
  EXPECT_FALSE(desktopNotificationState().sound);
}

TEST(DesktopNotificationState, NoServiceOrNoBusIsDenied) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  ScopedEnvironment environment;
  // The bus is running, but no mock was started, so nothing owns the service name.
  environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
  EXPECT_EQ(desktopNotificationState(), kDenied);

  TempFolder folder;
  // Nothing listens at this path in the temporary folder, so here the connection itself fails,
  // with the same result.
  const std::string nowhere = "unix:path=" + folder.path().string() + "/no-bus";
  environment.set("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str());
  EXPECT_EQ(desktopNotificationState(), kDenied);
}

}  // namespace
}  // namespace velto
