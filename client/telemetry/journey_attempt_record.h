// The record of one ended attempt at a journey, as the journey reporter keeps it in its
// list of recent attempts and shows it in the diagnostics text.
//
// Not a queued failure (`JourneyReporter::Outcome`) and not the attempt itself
// (`JourneyAttempt`): only what a person or a support request needs to see.
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_RECORD_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "client/core/stored_form.h"

namespace velto {

// A value record, equal when all fields are equal; cheap to copy. Stored as a JSON object
// with the keys "journey", "outcome", "status", "at", "ms" and "request_id" (status left
// out when none; on reading only status may be missing).
struct JourneyAttemptRecord {
  // The journey word ("chat.open").
  std::string journey;
  // The outcome word ("ok", "timeout", ...).
  std::string outcome;
  // The HTTP status when the outcome came from one.
  std::optional<int> status;
  // The attempt's request id.
  std::string requestID;
  // The full UTC stamp of the end of the attempt ("2025-03-04T05:06:07Z").
  std::string at;
  // Elapsed milliseconds.
  std::int64_t ms = 0;

  // A record of the six values, stored as given. Preconditions, reported and never
  // stopping the record from being made: "catalog words only" (the journey is a `Journey`
  // word and the outcome a `JourneyOutcome` word); "a request id and its elapsed time" (the
  // request id reads as a UUID and ms is at least 0).
  [[nodiscard]] static JourneyAttemptRecord make(std::string journey, std::string outcome,
                                                 std::optional<int> status, std::string requestID,
                                                 std::string at, std::int64_t ms);

  // The record as one line: at, two spaces, journey, two spaces, outcome, then one space
  // and the status when there is one, then two spaces and the request id.
  //   "2025-03-04T05:06:07Z  chat.open  http 404  6f1c...-..."
  [[nodiscard]] std::string line() const;

  friend bool operator==(const JourneyAttemptRecord&, const JourneyAttemptRecord&) = default;
};

// Keys in the order the queue file writes them.
template <typename R = JourneyAttemptRecord>
constexpr auto veltoStoredFields(std::type_identity<JourneyAttemptRecord>) {
  return std::make_tuple(storedField("journey", &R::journey), storedField("outcome", &R::outcome),
                         storedField("status", &R::status), storedField("at", &R::at),
                         storedField("ms", &R::ms), storedField("request_id", &R::requestID));
}

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_RECORD_H_
