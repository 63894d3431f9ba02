// Test seams of the violation handling: reset the process-wide state, replace the uptime
// clock and the keeping wait, capture the log lines and look at the reporting slot.
//
// For tests and benchmarks only; production code never includes this header.
#ifndef VELTO_CONTRACT_INTERNAL_CONTRACT_TESTING_H_
#define VELTO_CONTRACT_INTERNAL_CONTRACT_TESTING_H_

#include <string>
#include <vector>

#include "contract/contract.h"

namespace velto::contract_testing {

// Clears the handler, keeping and reporting slots (closures, writer, places, counts,
// reports in progress), and restores the system clock, the keeping wait and the log.
// The mode is not reset: it is fixed at first use.
void resetForTesting();

// From now on the violation handling reads `seconds` as the uptime, until it is set again
// or `useSystemUptime` is called.
void setUptime(double seconds);
// Moves a replaced uptime on by `seconds` (no effect on the system clock).
void advanceUptime(double seconds);
// Goes back to the system's monotonic clock.
void useSystemUptime();

// Replaces the longest wait of another failing thread for the keep closure, in seconds.
void setKeepingWait(double seconds);

// Starts capturing the log lines of the violation handling instead of writing them to
// standard error; earlier captured lines are dropped.
void captureLog();
// The lines captured since `captureLog`, oldest first (the text of each line, which is the
// violation's description).
[[nodiscard]] std::vector<std::string> capturedLog();

// A copy of the reporting slot.
[[nodiscard]] Contract::Reporting reporting();

}  // namespace velto::contract_testing

#endif  // VELTO_CONTRACT_INTERNAL_CONTRACT_TESTING_H_
