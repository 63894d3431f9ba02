// Test seam of the dropped-failure counts: cut a compaction or a carry short after one of
// its steps, as a process killed there would.
//
// For tests only; production code never includes this header.
#ifndef VELTO_CLIENT_TELEMETRY_DROPPED_FAILURES_TESTING_H_
#define VELTO_CLIENT_TELEMETRY_DROPPED_FAILURES_TESTING_H_

#include <optional>

namespace velto::dropped_failures_testing {

// From now on a compaction of n files returns right after step `step` and leaves the
// folder as it stands then: step 1 writes the pending sum, steps 2 to n + 1 each remove one
// replaced file, step n + 2 lets the sum count. None: compactions run through.
void stopCompactionAfter(std::optional<int> step);

// From now on a carry of n count files returns 0 right after step `step` and leaves the
// folder as it stands then: step 1 writes the draft, steps 2 to n + 1 each claim one count
// file, step n + 2 renames the draft to its name, steps n + 3 to 2n + 2 each remove one
// claim. None: carries run through.
void stopCarryAfter(std::optional<int> step);

}  // namespace velto::dropped_failures_testing

#endif  // VELTO_CLIENT_TELEMETRY_DROPPED_FAILURES_TESTING_H_
