// JourneyAttemptFailure: how an attempt at a journey failed, for JourneyAttempt::fail, built
// with designated initialisers: `attempt.fail({.outcome = JourneyOutcome::http, .status = 503})`.
//
// Not the failure of a VeltoError (JourneyAttempt::fail's other form reads one).
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_FAILURE_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_FAILURE_H_

#include <optional>
#include <string>

#include "client/core/journey.h"

namespace velto {

// One failed ending. `outcome` is required (and not ok); the rest are recorded when given.
// A plain value.
struct JourneyAttemptFailure {
  JourneyOutcome outcome;
  // The HTTP status of the failure.
  std::optional<int> status = std::nullopt;
  // The failure's code word.
  std::optional<std::string> code = std::nullopt;
  // The check word of the journey that failed.
  std::optional<std::string> check = std::nullopt;
  // Whether the caller served the result from a local cache.
  std::optional<bool> cached = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_FAILURE_H_
