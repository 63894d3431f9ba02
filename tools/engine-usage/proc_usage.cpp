#include "tools/engine-usage/proc_usage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace velto {
namespace {

// A /proc file read whole into a fixed buffer; the files read here are a few hundred bytes
// to a few kilobytes.
struct ProcText {
  char bytes[8192];
  std::size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

enum class ReadResult { ok, gone, failed };

// Reads /proc/<pid>/<name>. "gone" covers a missing file and a process that ended during
// the read; the caller decides whether the process itself is gone.
ReadResult readProcFile(int pid, const char* name, ProcText& text) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", pid, name);
  // opened here: a kernel file, not a file of ours read back, read into a fixed buffer that
  // bounds it, so that a process that ends during the read (ESRCH) is told apart. O_NONBLOCK
  // keeps the open from waiting, whatever stands at the path.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ESRCH) ? ReadResult::gone : ReadResult::failed;
  text.size = 0;
  ReadResult result = ReadResult::ok;
  while (text.size < sizeof text.bytes) {
    const ssize_t n = ::read(fd, text.bytes + text.size, sizeof text.bytes - text.size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result = errno == ESRCH ? ReadResult::gone : ReadResult::failed;
      break;
    }
    text.size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return result;
}

// Reads an unsigned decimal that makes up all of `digits`.
bool parseUnsigned(std::string_view digits, std::uint64_t& value) {
  if (digits.empty() || digits.size() > 20) return false;
  std::uint64_t result = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (result > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    result = result * 10 + digit;
  }
  value = result;
  return true;
}

// The number after "<key>" at the start of a line ("VmRSS:\t  1234 kB" gives 1234), or
// none when no line starts with the key. `false` when the line is there but unreadable.
bool findKeyedNumber(std::string_view text, std::string_view key, std::uint64_t& value,
                     bool& found) {
  found = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, key.size()) == key) {
      std::string_view rest = line.substr(key.size());
      const std::size_t first = rest.find_first_not_of(" \t");
      if (first == std::string_view::npos) return false;
      rest = rest.substr(first);
      found = true;
      return parseUnsigned(rest.substr(0, rest.find_first_of(" \t")), value);
    }
    at = end + 1;
  }
  return true;
}

// Adds the number of `key` to `total`, scaled by `unit`; a missing key adds nothing.
bool addKeyed(std::string_view text, std::string_view key, std::uint64_t unit,
              std::uint64_t& total) {
  std::uint64_t value = 0;
  bool found = false;
  if (!findKeyedNumber(text, key, value, found)) return false;
  if (found) total += value * unit;
  return true;
}

// /proc/<pid>/stat: utime, stime, cutime, cstime (fields 14 to 17) and starttime (22),
// counted after the command name, which may itself hold blanks and parentheses.
bool parseStat(std::string_view text, EngineUsage& usage) {
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return false;
  std::string_view rest = text.substr(close + 1);
  std::uint64_t* wanted[23] = {};
  wanted[14] = &usage.userTicks;
  wanted[15] = &usage.systemTicks;
  wanted[16] = &usage.childrenUserTicks;
  wanted[17] = &usage.childrenSystemTicks;
  wanted[22] = &usage.startTicks;
  int field = 2;  // the command name is field 2; the state after it is field 3
  std::size_t at = 0;
  while (field < 22) {
    at = rest.find_first_not_of(" \n", at);
    if (at == std::string_view::npos) return false;
    std::size_t end = rest.find_first_of(" \n", at);
    if (end == std::string_view::npos) end = rest.size();
    ++field;
    if (wanted[field] != nullptr && !parseUnsigned(rest.substr(at, end - at), *wanted[field])) {
      return false;
    }
    at = end;
  }
  return true;
}

bool exists(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0;
}

// Whether the process's /proc folder is there, /proc itself working.
bool processListed(int pid) {
  char folder[32];
  std::snprintf(folder, sizeof folder, "/proc/%d", pid);
  return exists(folder);
}

}  // namespace

std::optional<TimeBase> readTickTimeBase() {
  const long rate = ::sysconf(_SC_CLK_TCK);
  if (rate <= 0 || rate > static_cast<long>(std::numeric_limits<std::uint32_t>::max())) {
    return std::nullopt;
  }
  return TimeBase{1000000000u, static_cast<std::uint32_t>(rate)};
}

ProcUsageStatus readProcUsage(int pid, EngineUsage& usage) {
  static constexpr const char* kFiles[] = {"stat", "status", "smaps_rollup", "io"};
  ProcText text;
  for (const char* name : kFiles) {
    switch (readProcFile(pid, name, text)) {
      case ReadResult::ok: break;
      case ReadResult::gone:
        // A missing file means the process is gone only when /proc works and the
        // process's folder is gone too.
        if (!exists("/proc/self/stat")) return ProcUsageStatus::failed;
        if (!processListed(pid)) return ProcUsageStatus::noSuchProcess;
        // A process without a memory map (a kernel thread, a zombie) has no footprint.
        if (std::strcmp(name, "smaps_rollup") == 0) continue;
        return ProcUsageStatus::failed;
      case ReadResult::failed: return ProcUsageStatus::failed;
    }
    const std::string_view view = text.view();
    bool read = true;
    if (std::strcmp(name, "stat") == 0) {
      read = parseStat(view, usage);
    } else if (std::strcmp(name, "status") == 0) {
      read = addKeyed(view, "VmRSS:", 1024, usage.residentSize) &&
             addKeyed(view, "VmHWM:", 1024, usage.lifetimeMaxPhysFootprint);
    } else if (std::strcmp(name, "smaps_rollup") == 0) {
      // The footprint: private pages that were written to, resident or swapped out.
      read = addKeyed(view, "Private_Dirty:", 1024, usage.physFootprint) &&
             addKeyed(view, "Swap:", 1024, usage.physFootprint);
    } else {
      read = addKeyed(view, "read_bytes:", 1, usage.diskReadBytes) &&
             addKeyed(view, "write_bytes:", 1, usage.diskWrittenBytes);
    }
    if (!read) return ProcUsageStatus::failed;
  }
  return ProcUsageStatus::ok;
}

}  // namespace velto
