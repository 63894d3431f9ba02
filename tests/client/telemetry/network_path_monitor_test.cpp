// Reading the network path from routing tables and interface folders laid out in a
// temporary folder, and the netlink watcher's first reading.
#include "client/core/network_path_monitor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace velto {
namespace {

// Gives each test its own temporary root with an empty proc and sys folder, so what the tests read
// there comes from the files they wrote and not from the machine.
class NetworkPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "netpath-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so it needs the writable buffer and root
    // can be taken from pattern only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    proc = root / "proc";
    sys = root / "sys";
    std::filesystem::create_directories(proc);
    std::filesystem::create_directories(sys);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Creates missing parent folders first, because ofstream would not. An existing file is
  // replaced, not appended to.
  static void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // An interface folder: link type, operational state and optional marker entries.
  void addInterface(const std::string& name, const std::string& type, const std::string& state,
                    const std::vector<std::string>& markers = {}, const std::string& uevent = "") {
    write(sys / name / "type", type + "\n");
    write(sys / name / "operstate", state + "\n");
    write(sys / name / "uevent", uevent);
    for (const auto& marker : markers) std::filesystem::create_directories(sys / name / marker);
  }

  // Writes the IPv4 table in the layout of Linux's /proc/net/route, with one default route per
  // name, in the given order and with repeats kept. Each call replaces the previous table.
  void routes(const std::vector<std::string>& defaults) {
    std::string table = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    // This loopback row is there in each table and has a nonzero destination and mask, so a reader
    // that took any row for a default route would fail the empty case.
    table += "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
    for (const auto& name : defaults) {
      // A destination and mask of all zeros match every address, which is what makes the row a
      // default route.
      table += name + "\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    }
    write(proc / "route", table);
  }

  std::filesystem::path root, proc, sys;
};

TEST_F(NetworkPathTest, ClassifiesInterfacesFromTheirFolders) {
  addInterface("wlan0", "1", "up", {"device", "wireless"});
  addInterface("wlp2s0", "1", "up", {"device", "phy80211"});
  addInterface("wwan0", "1", "up", {"device"}, "DEVTYPE=wwan\nINTERFACE=wwan0\n");
  // No device entry and no uevent text here, unlike wwan0, so cellular has to be recognized
  // without them.
  addInterface("rmnet0", "519", "up");
  addInterface("eth0", "1", "up", {"device"});
  addInterface("veth1", "1", "up");  // virtual: no device behind it
  addInterface("lo", "772", "unknown");
  struct Case {
    const char* name;
    InterfaceKind kind;
  };
  // "missing" has no folder at all, while "../proc" leads out of sys to a folder that does exist.
  // Both must come out as other.
  for (const auto& c : {Case{"wlan0", InterfaceKind::wifi}, Case{"wlp2s0", InterfaceKind::wifi},
                        Case{"wwan0", InterfaceKind::cellular},
                        Case{"rmnet0", InterfaceKind::cellular}, Case{"eth0", InterfaceKind::wired},
                        Case{"veth1", InterfaceKind::other}, Case{"lo", InterfaceKind::loopback},
                        Case{"missing", InterfaceKind::other}, Case{"../proc", InterfaceKind::other}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(classifyInterface(sys, c.name), c.kind);
  }
}

TEST_F(NetworkPathTest, ThePathIsTheDefaultRoutesOverInterfacesThatAreUp) {
  addInterface("wlan0", "1", "up", {"device", "wireless"});
  addInterface("eth0", "1", "down", {"device"});
  addInterface("eth1", "1", "up", {"device"});

  // Only the header and the loopback row remain, which must equal a default-built path.
  routes({});
  EXPECT_EQ(readNetworkPath(proc, sys), NetworkPath{});

  routes({"eth0"});  // down
  EXPECT_FALSE(readNetworkPath(proc, sys).satisfied);

  // eth1 is listed twice but counts once: three rows give two kinds, wired then wifi, which is
  // also the order of first mention.
  routes({"eth1", "wlan0", "eth1"});
  const NetworkPath both = readNetworkPath(proc, sys);
  EXPECT_TRUE(both.satisfied);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(both.interfaces, (std::vector{InterfaceKind::wired, InterfaceKind::wifi}));

  // An IPv6 default route alone is enough.
  std::filesystem::remove(proc / "route");
  // Zeros with prefix length 00 are the IPv6 default destination, and the interface name comes
  // last. The IPv4 table had to go first, or eth1 would still add wired.
  write(proc / "ipv6_route", std::string(32, '0') + " 00 " + std::string(32, '0') +
                                 " 00 fe800000000000000000000000000001 00000400 00000001 "
                                 "00000000 00000003 wlan0\n");
  EXPECT_EQ(readNetworkPath(proc, sys).interfaces, (std::vector{InterfaceKind::wifi}));

  // No tables at all.
  EXPECT_FALSE(readNetworkPath(root / "nothing", sys).satisfied);
}

TEST(NetlinkPathMonitor, DeliversAFirstReadingAndStopsOnCancel) {
  NetlinkPathMonitor monitor;
  std::promise<NetworkPath> first;
  bool delivered = false;
  monitor.start([&](const NetworkPath& path) {
    // A promise takes one value and throws on a second, so later readings are ignored.
    if (!delivered) first.set_value(path);
    delivered = true;
  });
  auto reading = first.get_future();
  // Stops the test here when nothing arrives in time, since get() below would block for good.
  ASSERT_EQ(reading.wait_for(std::chrono::milliseconds(300)), std::future_status::ready);
  // Both sides read the machine's real network, so the test holds on any host as long as the path
  // does not change in between.
  EXPECT_EQ(reading.get(), readNetworkPath());
  monitor.cancel();
  monitor.cancel();  // twice is fine
}

// deliver() tells whether a handler was there to receive the path: false before start and again
// after cancel. The start count stays at 1 after the cancel.
TEST(FakeNetworkPathMonitor, DeliversOnlyWhileStarted) {
  FakeNetworkPathMonitor monitor;
  int calls = 0;
  EXPECT_FALSE(monitor.deliver({}));
  monitor.start([&](const NetworkPath&) { ++calls; });
  EXPECT_TRUE(monitor.deliver({true, {InterfaceKind::wired}}));
  monitor.cancel();
  EXPECT_FALSE(monitor.deliver({}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(monitor.starts(), 1);
}

}  // namespace
}  // namespace velto
