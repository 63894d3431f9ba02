// AgentsRecordComputerAccessTimingRequest: one timing AgentsAPI::recordComputerAccessTiming
// records, built with designated initialisers:
// `agents.recordComputerAccessTiming({.journey = j, .step = s, .phase = p, .ms = 12})`.
//
// Not the operation itself (AgentsAPI::recordComputerAccessTiming), whose comment says what each
// member means.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_RECORD_COMPUTER_ACCESS_TIMING_REQUEST_H_
#define VELTO_CLIENT_AGENTS_AGENTS_RECORD_COMPUTER_ACCESS_TIMING_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of AgentsAPI::recordComputerAccessTiming, by name; `journey`, `step`, `phase` and
// `ms` are required. A plain value.
struct AgentsRecordComputerAccessTimingRequest {
  std::string journey;
  std::string step;
  std::string phase;
  double ms;
  std::optional<std::string> outcome = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_RECORD_COMPUTER_ACCESS_TIMING_REQUEST_H_
