/*
 * Builds a NetworkPath from the kernel's route tables and sysfs, and uses netlink only as a signal
 * that it is time to read them again: the messages themselves are never parsed. start() subscribes
 * first, then hands the socket and the read end of a pipe to the thread, where run() delivers a
 * first reading and after that only readings that differ from the last. cancel() ends that thread
 * by writing to the pipe's other end. The fake has no thread and calls its handler from deliver().
 */
#include "client/core/network_path_monitor.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/private_files.h"

namespace velto {
namespace {

// An attribute under /sys is at most a page.
constexpr std::size_t kMostAttributeBytes = 4096;
// A route table of the kernel: a line of about 150 bytes for each route, far more routes
// than a desktop holds.
constexpr std::size_t kMostRouteTableBytes = 16 * 1024 * 1024;

// The lines of `text`, without their line ends.
std::vector<std::string_view> linesOf(const std::string& text) {
  // The views point into `text`, so the string must outlive them. A final newline adds no empty
  // line: "a\nb\n" gives "a" and "b".
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// The first line of a small sysfs file, or empty.
std::string firstLine(const std::filesystem::path& file) {
  // A failed read has empty bytes, so a missing attribute comes out as an empty string.
  const auto read = private_files::readFollowingLinks(file, kMostAttributeBytes);
  return std::string(read.bytes.substr(0, read.bytes.find('\n')));
}

bool pathExists(const std::filesystem::path& path) {
  // The overload with an error code does not throw for a file system error; such an entry counts
  // as absent.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The interfaces holding an IPv4 default route: destination 00000000 and mask 00000000.
void defaultRoutesV4(const std::filesystem::path& table, std::vector<std::string>& names) {
  const auto read = private_files::readFollowingLinks(table, kMostRouteTableBytes);
  const auto lines = linesOf(read.bytes);
  for (std::size_t i = 1; i < lines.size(); ++i) {  // after the header line
    std::istringstream fields{std::string(lines[i])};
    std::string name, destination, gateway, flags, refs, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
    if (destination == "00000000" && mask == "00000000") names.push_back(name);
  }
}

// The interfaces holding an IPv6 default route (::/0), leaving out unreachable routes on lo.
void defaultRoutesV6(const std::filesystem::path& table, std::vector<std::string>& names) {
  const auto read = private_files::readFollowingLinks(table, kMostRouteTableBytes);
  for (const auto line : linesOf(read.bytes)) {
    std::istringstream fields{std::string(line)};
    std::string destination, prefix, source, sourcePrefix, next, metric, refs, use, flags, name;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> refs >>
          use >> flags >> name)) {
      continue;
    }
    // Address and prefix length are hexadecimal, 32 digits and 2. A default route on lo passes
    // here too; readNetworkPath drops it by its kind.
    if (destination == std::string(32, '0') && prefix == "00") names.push_back(name);
  }
}

bool interfaceUp(const std::filesystem::path& sysClassNet, const std::string& name) {
  // A missing operstate reads as empty and counts as down. "unknown" counts as up because drivers
  // that don't track their state report it while they carry traffic.
  const std::string state = firstLine(sysClassNet / name / "operstate");
  return state == "up" || state == "unknown";
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool NetworkPath::uses(InterfaceKind kind) const {
  return std::find(interfaces.begin(), interfaces.end(), kind) != interfaces.end();
}

InterfaceKind classifyInterface(const std::filesystem::path& sysClassNet, std::string_view name) {
  // The name becomes one piece of a path, so a slash or a dot name would lead to some other
  // folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return InterfaceKind::other;
  }
  const auto entry = sysClassNet / std::string(name);
  // Tested before the link type: Wi-Fi interfaces usually report Ethernet's type 1 and have a
  // device too, and would otherwise come out as wired.
  if (pathExists(entry / "wireless") || pathExists(entry / "phy80211")) return InterfaceKind::wifi;
  const auto uevent = private_files::readFollowingLinks(entry / "uevent", kMostAttributeBytes);
  for (const auto line : linesOf(uevent.bytes)) {
    if (line == "DEVTYPE=wwan") return InterfaceKind::cellular;
    if (line == "DEVTYPE=wlan") return InterfaceKind::wifi;
  }
  const std::string type = firstLine(entry / "type");
  if (type == "772") return InterfaceKind::loopback;
  if (type == "519" || type == "512") return InterfaceKind::cellular;
  // Bridges and other virtual interfaces also have type 1 but no device entry, so they fall
  // through to other.
  if (type == "1" && pathExists(entry / "device")) return InterfaceKind::wired;
  return InterfaceKind::other;
}

NetworkPath readNetworkPath(const std::filesystem::path& procNet,
                            const std::filesystem::path& sysClassNet) {
  std::vector<std::string> names;
  try {
    defaultRoutesV4(procNet / "route", names);
    defaultRoutesV6(procNet / "ipv6_route", names);
  } catch (...) {
    return {};
  }
  NetworkPath path;
  std::vector<std::string> seen;
  for (const auto& name : names) {
    // An interface often has a default route in both tables and must count once. Routes on eth0,
    // wlan0 and eth0 again, both up, give {wired, wifi}; two different wired interfaces give wired
    // twice.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    const InterfaceKind kind = classifyInterface(sysClassNet, name);
    if (kind == InterfaceKind::loopback || !interfaceUp(sysClassNet, name)) continue;
    path.interfaces.push_back(kind);
  }
  path.satisfied = !path.interfaces.empty();
  return path;
}

std::unique_ptr<NetworkPathMonitor> NetworkPathMonitor::system() {
  return std::make_unique<NetlinkPathMonitor>();
}

// ---- rtnetlink ---------------------------------------------------------------------

NetlinkPathMonitor::~NetlinkPathMonitor() { cancel(); }

void NetlinkPathMonitor::start(Handler handler) {
  // While a thread is held, a second start does nothing and its handler is dropped.
  if (thread_.joinable()) return;
  // Non-blocking, so that the loop in run() that empties the socket ends once no message is left.
  int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (socket >= 0) {
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR |
                        RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    // Bound before the thread takes its first reading, so a change during that reading waits in
    // the socket instead of being missed. On failure the socket becomes -1, which run() takes as
    // nothing to watch.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      closeQuietly(socket);
    }
  }
  int pipe[2] = {-1, -1};
  if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe[0] = pipe[1] = -1;
  }
  wakeWrite_ = pipe[1];
  // The thread owns the socket and the read end, and run() closes both. The write end stays with
  // the object for cancel().
  thread_ = std::thread([this, socket, wake = pipe[0], handler = std::move(handler)] {
    ::pthread_setname_np(::pthread_self(), "velto-netpath");
    run(socket, wake, handler);
  });
}

void NetlinkPathMonitor::run(int socket, int wake, Handler handler) {
  NetworkPath last = readNetworkPath();
  handler(last);
  // Without a pipe the thread returns right after the first reading, so cancel() can join it
  // without waking it.
  if (socket < 0 || wake < 0) {
    // Without netlink (or a way to be woken) nothing more is watched; wait for cancel.
    if (wake >= 0) {
      pollfd one{wake, POLLIN, 0};
      while (::poll(&one, 1, -1) < 0 && errno == EINTR) {
      }
    }
    closeQuietly(socket);
    closeQuietly(wake);
    return;
  }
  char buffer[16384];
  for (;;) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Looked at before the socket, so a cancel wins over changes that are already waiting.
    if (fds[1].revents != 0) break;
    bool changed = false;
    // Empties the socket, so a burst of messages costs one reading of the path.
    for (;;) {
      const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
      if (got > 0) {
        changed = true;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == ENOBUFS) {  // messages were lost: read the path again
        changed = true;
        continue;
      }
      break;
    }
    if (!changed) continue;
    NetworkPath now = readNetworkPath();
    // Many messages leave the path as it was, such as a new address on the same Wi-Fi interface;
    // the handler hears nothing of those.
    if (now == last) continue;
    last = std::move(now);
    handler(last);
  }
  closeQuietly(socket);
  closeQuietly(wake);
}

void NetlinkPathMonitor::cancel() {
  if (!thread_.joinable()) return;
  if (wakeWrite_ >= 0) {
    const char byte = 1;
    while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  // A handler that cancels its own monitor runs on this thread, which cannot join itself. Once
  // detached, run() uses only its parameters and locals, so it does not need the object to finish.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
  // Closed after the wake byte is written; the byte stays readable in the pipe, so a detached
  // thread still finds it.
  closeQuietly(wakeWrite_);
}

// ---- Fake --------------------------------------------------------------------------

void FakeNetworkPathMonitor::start(Handler handler) {
  std::lock_guard guard(lock_);
  handler_ = std::move(handler);
  // cancel() leaves the count alone, so it covers every start in the object's life.
  ++starts_;
}

void FakeNetworkPathMonitor::cancel() {
  std::lock_guard guard(lock_);
  handler_ = nullptr;
}

bool FakeNetworkPathMonitor::deliver(const NetworkPath& path) {
  // Copied under the lock and called outside it, so the handler may call back into this monitor,
  // even cancel(), without a deadlock.
  Handler handler;
  {
    std::lock_guard guard(lock_);
    handler = handler_;
  }
  if (!handler) return false;
  handler(path);
  return true;
}

int FakeNetworkPathMonitor::starts() const {
  std::lock_guard guard(lock_);
  return starts_;
}

}  // namespace velto
