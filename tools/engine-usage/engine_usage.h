// The platform-free rules of velto-engine-usage: reading the process id argument, turning
// processor-time ticks into microseconds, and the one output line.
//
// Not for reading /proc: proc_usage.h does that. Nothing here touches the system.
#ifndef VELTO_TOOLS_ENGINE_USAGE_ENGINE_USAGE_H_
#define VELTO_TOOLS_ENGINE_USAGE_ENGINE_USAGE_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Exit statuses the caller relies on.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitOtherFailure = 2;
inline constexpr int kExitNoSuchProcess = 3;
inline constexpr int kExitBadCommandLine = 64;

// The process's usage as the output line shows it, before the time conversion: processor
// times in clock ticks, sizes and byte counts in bytes. Fields the system does not report
// for a process stay 0.
struct EngineUsage {
  std::uint64_t startTicks = 0;
  std::uint64_t userTicks = 0;
  std::uint64_t systemTicks = 0;
  std::uint64_t childrenUserTicks = 0;
  std::uint64_t childrenSystemTicks = 0;
  std::uint64_t physFootprint = 0;
  std::uint64_t residentSize = 0;
  std::uint64_t lifetimeMaxPhysFootprint = 0;
  std::uint64_t diskReadBytes = 0;
  std::uint64_t diskWrittenBytes = 0;
};

// The time base: nanoseconds per tick as numerator over denominator.
struct TimeBase {
  std::uint32_t numer = 0;
  std::uint32_t denom = 0;
};

// Returns the process id named by `text`, or none when it is not 1 to 10 decimal digits
// (no sign, no blank) or its value is outside 1 to 2147483647. Leading zeros are accepted
// within the 10 digits ("0000000042" is 42).
[[nodiscard]] constexpr std::optional<int> parsePidArgument(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < 1 || value > 2147483647u) return std::nullopt;
  return static_cast<int>(value);
}

// Returns `ticks` of the time base in whole microseconds, without overflowing where
// ticks times the numerator would: the quotient and the remainder by the denominator are
// scaled apart, every division dropping its remainder. `base.denom` must not be 0.
[[nodiscard]] constexpr std::uint64_t ticksToMicroseconds(std::uint64_t ticks, TimeBase base) {
  const std::uint64_t nanoseconds =
      (ticks / base.denom) * base.numer + ((ticks % base.denom) * base.numer) / base.denom;
  return nanoseconds / 1000;
}

// The usage line for `pid`, its line feed included.
[[nodiscard]] inline std::string usageLine(int pid, const EngineUsage& usage, TimeBase base) {
  // Ten numbers of at most 20 digits and the process id fill no more than this.
  char line[640];
  const int length = std::snprintf(
      line, sizeof line,
      "{\"schema\":\"velto-engine-usage/v1\",\"pid\":%d,\"start_abstime\":\"%llu\","
      "\"user_us\":%llu,\"system_us\":%llu,\"children_user_us\":%llu,"
      "\"children_system_us\":%llu,\"phys_footprint\":%llu,\"resident_size\":%llu,"
      "\"lifetime_max_phys_footprint\":%llu,\"disk_read_bytes\":%llu,"
      "\"disk_written_bytes\":%llu}\n",
      pid, static_cast<unsigned long long>(usage.startTicks),
      static_cast<unsigned long long>(ticksToMicroseconds(usage.userTicks, base)),
      static_cast<unsigned long long>(ticksToMicroseconds(usage.systemTicks, base)),
      static_cast<unsigned long long>(ticksToMicroseconds(usage.childrenUserTicks, base)),
      static_cast<unsigned long long>(ticksToMicroseconds(usage.childrenSystemTicks, base)),
      static_cast<unsigned long long>(usage.physFootprint),
      static_cast<unsigned long long>(usage.residentSize),
      static_cast<unsigned long long>(usage.lifetimeMaxPhysFootprint),
      static_cast<unsigned long long>(usage.diskReadBytes),
      static_cast<unsigned long long>(usage.diskWrittenBytes));
  return std::string(line, static_cast<std::size_t>(length));
}

}  // namespace velto

#endif  // VELTO_TOOLS_ENGINE_USAGE_ENGINE_USAGE_H_
