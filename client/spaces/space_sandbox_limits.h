// SpaceSandboxLimits: what one sandboxed run of an agent may use (processor cores, memory,
// minutes and disk), with the client's defaults, the ranges the server takes and the reader
// of the limits a space offers.
//
// Not the level choice that sends them (the agent levels of a space).
#ifndef VELTO_CLIENT_SPACES_SPACE_SANDBOX_LIMITS_H_
#define VELTO_CLIENT_SPACES_SPACE_SANDBOX_LIMITS_H_

#include <cstdint>

#include "client/core/json_value.h"

namespace velto {

// The limits of one sandboxed run. A value; equality member by member (the two amounts
// compared as numbers); safe to share between threads.
struct SpaceSandboxLimits {
  // Processor cores: 1 to 64.
  std::int64_t cpus = 2;
  // Memory in gigabytes: 0.25 to 256.
  double memoryGB = 4.0;
  // How long one run may last, in minutes: 1 to 1440.
  std::int64_t minutes = 60;
  // Disk space in gigabytes: 0.0625 to 1024.
  double diskGB = 10.0;

  // The limits from their values unchanged. Precondition "1 to 64 CPUs, 0.25 to 256 GB of
  // memory, 1 to 1440 minutes, 0.0625 to 1024 GB of disk" (valid(); NaN breaks it) is
  // reported when broken; the value is made all the same. Test with valid() first where
  // such a value must not be sent.
  [[nodiscard]] static SpaceSandboxLimits make(std::int64_t cpus, double memoryGB,
                                               std::int64_t minutes, double diskGB);

  // 2 CPUs, 4.0 GB of memory, 60 minutes and 10.0 GB of disk; made once, on first use.
  [[nodiscard]] static const SpaceSandboxLimits& defaults();

  // Whether all four values lie in their ranges (bounds included). Reports nothing.
  [[nodiscard]] static bool valid(std::int64_t cpus, double memoryGB, std::int64_t minutes,
                                  double diskGB);

  // The limits of a "sandboxDefaults" member; never fails. Each value is read on its own
  // over defaults(): "cpus" and "minutes" as whole JSON numbers, "memoryGb" and "diskGb" as
  // JSON numbers (strings are not read), each kept only inside its range.
  [[nodiscard]] static SpaceSandboxLimits read(JSONValueRef json);

  friend bool operator==(const SpaceSandboxLimits&, const SpaceSandboxLimits&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_SANDBOX_LIMITS_H_
