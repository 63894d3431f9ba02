/*
 * Makes the record of an ended attempt and renders it as one line of text.
 */
#include "client/telemetry/journey_attempt_record.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/journey.h"
#include "contract/check.h"

namespace velto {

JourneyAttemptRecord JourneyAttemptRecord::make(std::string journey, std::string outcome,
                                                std::optional<int> status, std::string requestID,
                                                std::string at, std::int64_t ms) {
  // Both checks come before the return statement, which moves the strings away. An elapsed time of
  // 0 passes.
  VELTO_PRE(fromRawValue<Journey>(journey).has_value() &&
                fromRawValue<JourneyOutcome>(outcome).has_value(),
            "catalog words only");
  VELTO_PRE(isUUIDString(requestID) && ms >= 0, "a request id and its elapsed time");
  return JourneyAttemptRecord{std::move(journey), std::move(outcome), status,
                              std::move(requestID), std::move(at), ms};
}

std::string JourneyAttemptRecord::line() const {
  std::string text = at;
  text += "  ";
  text += journey;
  text += "  ";
  text += outcome;
  // A single space ties the status to its outcome, while two spaces part the fields: "http 404
  // <id>", or "ok  <id>" without a status. The elapsed time is not shown.
  if (status) {
    text += ' ';
    text += std::to_string(*status);
  }
  text += "  ";
  text += requestID;
  return text;
}

}  // namespace velto
