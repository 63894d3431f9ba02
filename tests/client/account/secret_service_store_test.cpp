// The keychain over the desktop's Secret Service: gnome-keyring-daemon on a private session
// bus, its login keyring unlocked for the test. This program holds this one test, because
// the process's session bus is chosen once, on first use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "client/assistant/assistant_keychain.h"
#include "client/account/secret_store.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/tools/child_process.h"
#include "tests/tools/private_bus.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// Whether `name` has an owner on `bus`, asked every 50 ms for up to `bound`.
bool waitForName(sd_bus* bus, const char* name, std::chrono::milliseconds bound) {
  // A steady clock, so that a change of the system time can neither stretch nor cut the wait.
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    // Null again in each round: a failed call leaves no reply, and sd_bus_message_unref accepts
    // null, so one unref below serves both outcomes.
    sd_bus_message* reply = nullptr;
    // An int because sd-bus writes a D-Bus boolean as one; a bool would be too small for it.
    int owned = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s",
                           name) >= 0 &&
        sd_bus_message_read(reply, "b", &owned) >= 0 && owned) {
      sd_bus_message_unref(reply);
      return true;
    }
    sd_bus_message_unref(reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(SecretServiceStore, KeepsTheSessionInTheLoginKeyring) {
  if (!std::filesystem::exists(VELTO_GNOME_KEYRING_DAEMON)) {
    GTEST_SKIP() << "gnome-keyring-daemon is not installed; the Secret Service is not tested";
  }
  // Declared before the daemon, as is the home folder, so both outlive it: locals are destroyed in
  // reverse order.
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  testing::TempFolder home;
  const std::string runtime = home.path() + "/run";
  // A runtime directory must be open to its owner alone, hence mode 0700.
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);

  testing::ChildOptions options;
  options.argv = {VELTO_GNOME_KEYRING_DAEMON, "--foreground", "--unlock", "--components=secrets"};
  options.setEnv = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                    {"HOME", home.path()},
                    {"XDG_DATA_HOME", home.path() + "/data"},
                    {"XDG_RUNTIME_DIR", runtime}};
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.initialInput = "velto-test-password";
  testing::ChildProcess daemon(options);
  // With --unlock the daemon reads the keyring's password from standard input up to its end, so
  // the input has to be closed.
  daemon.closeInput();
  // A running process is not enough: the store can be reached only once the daemon owns the
  // service's name on the bus.
  if (!waitForName(bus.bus(), "org.freedesktop.secrets", std::chrono::seconds(10))) {
    GTEST_SKIP() << "gnome-keyring-daemon did not start on the test bus: " << daemon.errorText();
  }

  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  // Comes after the variable is set, since the first use of the session bus fixes its address for
  // the whole process.
  const auto store = SecretStore::secretService();
  ASSERT_NE(store, nullptr);

  ScopedContractRecorder contracts;
  const AssistantSession session{"https://core.velto.app", "access-1", "refresh-1", "device-1",
                                 "install-1", "agent-1", "Siri on Ada's Mac"};
  AssistantSession renewed = session;
  renewed.accessToken = "access-2";
  renewed.refreshToken = "refresh-2";

  // Both keychains share one store and differ only in the group, so whatever sets their items
  // apart is the group.
  AssistantKeychain keychain(std::nullopt, store);
  AssistantKeychain grouped("team.app.velto", store);
  EXPECT_EQ(keychain.read(), AssistantKeychain::Kept::missing());
  // Removing an item that isn't there counts as success.
  EXPECT_TRUE(keychain.remove());

  ASSERT_TRUE(keychain.save(session));
  EXPECT_EQ(keychain.load(), session);
  // An item of another group is apart from the one without a group, both ways.
  EXPECT_EQ(grouped.read(), AssistantKeychain::Kept::missing());
  ASSERT_TRUE(grouped.save(renewed));
  EXPECT_EQ(keychain.load(), session);
  EXPECT_EQ(grouped.load(), renewed);

  EXPECT_EQ(keychain.replace(session, renewed), renewed);
  EXPECT_EQ(keychain.load(), renewed);
  // Reads the raw item from the store, past the keychain, to pin down the name it is kept under
  // and its encoded form.
  EXPECT_EQ(store->copy({"com.velto.assistant", "siri", std::nullopt}).data,
            StoredForm::encodeJSON(renewed));

  EXPECT_TRUE(keychain.remove());
  EXPECT_EQ(keychain.read(), AssistantKeychain::Kept::missing());
  // Removing the item without a group must leave the group's item alone.
  EXPECT_EQ(grouped.load(), renewed);
  EXPECT_TRUE(grouped.remove());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
