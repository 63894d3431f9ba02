// Test seams of HeroPerf and the scroll traces' shared clock: reset the process-wide state,
// replace the clock and the reading of the process's start.
//
// For tests, but for heroPerfClock, which the scroll traces read their time from.
#ifndef VELTO_CLIENT_TELEMETRY_HERO_PERF_TESTING_H_
#define VELTO_CLIENT_TELEMETRY_HERO_PERF_TESTING_H_

#include <functional>
#include <memory>
#include <optional>

#include "client/core/clock.h"

namespace velto {

// The clock of HeroPerf and the scroll traces (the system clock unless a test replaced it).
[[nodiscard]] std::shared_ptr<const Clock> heroPerfClock();

namespace hero_perf_testing {

// Closes the log and puts the state back to its first-use values: not started, no once-keys,
// no failed scroll write, no bundle info; the clock back to the system clock and the
// process start back to the process table.
void reset();

// From now on HeroPerf reads the time from `clock`.
void setClock(std::shared_ptr<const Clock> clock);

// From now on the process's start, in seconds since boot, comes from `reader` (none: it
// cannot be read).
void setProcessStartReader(std::function<std::optional<double>()> reader);

}  // namespace hero_perf_testing
}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_PERF_TESTING_H_
