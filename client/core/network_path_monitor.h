// Watching the device's network path: whether a default route over a usable interface
// exists, and which kinds of interface (Wi-Fi, cellular, wired Ethernet) carry it. On Linux a
// small rtnetlink watcher wakes on link, address and route changes and reads the path again
// from /proc/net and /sys/class/net.
//
// Not a reachability test of any server, and not for choosing an interface to send on.
#ifndef VELTO_CLIENT_CORE_NETWORK_PATH_MONITOR_H_
#define VELTO_CLIENT_CORE_NETWORK_PATH_MONITOR_H_

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace velto {

// The kind of one network interface.
enum class InterfaceKind { wifi, cellular, wired, loopback, other };

// One reading of the network path. A value; compared field by field.
struct NetworkPath {
  // Whether a default route leaves the device over an interface that is up.
  bool satisfied = false;
  // The kinds of the interfaces that carry a default route and are up, in the order the
  // routes were read; empty when not satisfied.
  std::vector<InterfaceKind> interfaces;

  // Whether one of the path's interfaces is of `kind`.
  [[nodiscard]] bool uses(InterfaceKind kind) const;

  friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

// The kind of interface `name` as /sys/class/net under `sysClassNet` describes it: a
// "wireless" or "phy80211" entry gives wifi; a uevent DEVTYPE of "wwan", or a link type of
// raw IP (519) or PPP (512), gives cellular; the loopback link type (772) loopback; an
// Ethernet link type (1) backed by a device wired; anything else, or an unreadable entry,
// other. Never throws.
[[nodiscard]] InterfaceKind classifyInterface(const std::filesystem::path& sysClassNet,
                                              std::string_view name);

// The path as the IPv4 and IPv6 routing tables under `procNet` ("route", "ipv6_route") and
// the interfaces under `sysClassNet` show it: every interface holding a default route whose
// operational state is "up" or "unknown" (and that is not loopback) joins the path. Missing
// or unreadable tables give an unsatisfied path. Never throws.
[[nodiscard]] NetworkPath readNetworkPath(const std::filesystem::path& procNet = "/proc/net",
                                          const std::filesystem::path& sysClassNet =
                                              "/sys/class/net");

// A watcher of the network path. Updates go to the handler one at a time, on one thread of
// the watcher's own; the first update comes soon after start().
class NetworkPathMonitor {
 public:
  using Handler = std::function<void(const NetworkPath&)>;
  virtual ~NetworkPathMonitor() = default;

  // Starts watching and delivering to `handler`. Call once.
  virtual void start(Handler handler) = 0;
  // Stops delivering; after it returns the handler is not called again.
  virtual void cancel() = 0;

  // The watcher of this device: rtnetlink when the system offers it; otherwise one that
  // delivers the path read once at start and then stays quiet, so nothing stops working
  // where netlink is unavailable.
  [[nodiscard]] static std::unique_ptr<NetworkPathMonitor> system();
};

// The rtnetlink watcher. Its thread blocks on the netlink socket (link, IPv4/IPv6 address
// and route groups) and on a wake-up pipe; each batch of messages gives one fresh reading.
// Thread safety: start() and cancel() from any one thread; the destructor cancels.
class NetlinkPathMonitor final : public NetworkPathMonitor {
 public:
  // A watcher that has not started.
  NetlinkPathMonitor() = default;
  // Cancels (stops the thread) when still running.
  ~NetlinkPathMonitor() override;
  NetlinkPathMonitor(const NetlinkPathMonitor&) = delete;
  NetlinkPathMonitor& operator=(const NetlinkPathMonitor&) = delete;

  // Opens the socket and starts the thread. When the socket cannot be opened (no netlink
  // here, or not allowed), delivers one reading on the thread and watches nothing.
  void start(Handler handler) override;
  void cancel() override;

 private:
  void run(int socket, int wake, Handler handler);

  std::thread thread_;
  int wakeWrite_ = -1;
};

// A watcher for tests: deliver() hands a path to the handler on the calling thread.
// Thread safety: every member may be called from any thread.
class FakeNetworkPathMonitor final : public NetworkPathMonitor {
 public:
  void start(Handler handler) override;
  void cancel() override;

  // Calls the handler with `path` when started and not cancelled; whether it did.
  bool deliver(const NetworkPath& path);
  // How many times start() was called.
  [[nodiscard]] int starts() const;

 private:
  mutable std::mutex lock_;
  Handler handler_;
  int starts_ = 0;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_NETWORK_PATH_MONITOR_H_
