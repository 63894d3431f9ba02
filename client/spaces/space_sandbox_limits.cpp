// The limits of one sandboxed run, their ranges and their reader.
#include "client/spaces/space_sandbox_limits.h"

#include "contract/check.h"

namespace velto {
namespace {

// Holds the ranges of a sandboxed run in one set of predicates that make(), valid() and read() all
// go through, so a bound changed there takes effect in each of them. This text and the header
// comments repeat the numbers and must be changed with them. make() only reports a bad value,
// while read() puts the default in its place.
constexpr const char* kRule =
    "1 to 64 CPUs, 0.25 to 256 GB of memory, 1 to 1440 minutes, 0.0625 to 1024 GB of disk";

bool cpusInRange(std::int64_t cpus) { return cpus >= 1 && cpus <= 64; }
// NaN lies in no range: every comparison with it is false.
bool memoryInRange(double gb) { return gb >= 0.25 && gb <= 256; }
bool minutesInRange(std::int64_t minutes) { return minutes >= 1 && minutes <= 1440; }
bool diskInRange(double gb) { return gb >= 0.0625 && gb <= 1024; }

}  // namespace

SpaceSandboxLimits SpaceSandboxLimits::make(std::int64_t cpus, double memoryGB,
                                            std::int64_t minutes, double diskGB) {
  VELTO_PRE(valid(cpus, memoryGB, minutes, diskGB), kRule);
  return SpaceSandboxLimits{cpus, memoryGB, minutes, diskGB};
}

const SpaceSandboxLimits& SpaceSandboxLimits::defaults() {
  // These four values must stay inside the ranges above: read() starts from them, and its
  // postcondition fails otherwise.
  static const SpaceSandboxLimits limits{2, 4.0, 60, 10.0};
  return limits;
}

bool SpaceSandboxLimits::valid(std::int64_t cpus, double memoryGB, std::int64_t minutes,
                               double diskGB) {
  return cpusInRange(cpus) && memoryInRange(memoryGB) && minutesInRange(minutes) &&
         diskInRange(diskGB);
}

SpaceSandboxLimits SpaceSandboxLimits::read(JSONValueRef json) {
  SpaceSandboxLimits limits = defaults();
  // A bad value costs only itself: cpus 128 with memoryGb 8 gives 2 CPUs and 8 GB.
  if (const auto cpus = json["cpus"].intValue(); cpus && cpusInRange(*cpus)) limits.cpus = *cpus;
  if (const auto gb = json["memoryGb"].number(); gb && memoryInRange(*gb)) limits.memoryGB = *gb;
  if (const auto minutes = json["minutes"].intValue(); minutes && minutesInRange(*minutes)) {
    limits.minutes = *minutes;
  }
  if (const auto gb = json["diskGb"].number(); gb && diskInRange(*gb)) limits.diskGB = *gb;
  VELTO_POST(valid(limits.cpus, limits.memoryGB, limits.minutes, limits.diskGB), kRule);
  return limits;
}

}  // namespace velto
