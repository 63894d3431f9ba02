// One timed try at a journey: begun by `JourneyReporter::begin`, its requests carry its
// request id and journey, and it ends once: ok, failed with an outcome word, abandoned, or
// quietly left within its budget.
//
// Not the bookkeeping: every ending hands its result to the journey reporter, which counts,
// lists and queues it (client/telemetry/journey_reporter.h).
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_H_

#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/journey.h"
#include "client/core/journey_context.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_attempt_failure.h"

namespace velto {

// A value record; copies name the same attempt (the reporter knows it by its request id)
// and share its context's counter. Copying costs two strings and two shared pointers.
// Every ending may be called from any thread; only the first ending of an attempt (or a
// sweep past its budget) is recorded, later ones change nothing.
//
// The attempt number an ending records is the number of sends its context has made so far
// (1 when there were none). It is read under the counter's lock, and the same hold raises
// the counter by one, so a send made after the ending (a request still under way) carries
// the number after the ending's: two sends, an ending that records 2, then send 4.
struct JourneyAttempt {
  // The journey tried.
  Journey journey;
  // A fresh random UUID in lower case; also the request id of `context`.
  std::string requestID;
  // When the attempt began (the reporter's clock).
  Date started;
  // The context every request of the attempt carries.
  JourneyContext context;

  // Ends the attempt as ok: its hour's count and the recent list; nothing is queued.
  // `cached`: whether the caller served the result from a local cache.
  void ok(std::optional<bool> cached = std::nullopt) const;

  // Ends the attempt as a failure with the failure's `outcome`, queued for upload with its
  // optional status, code, check word and cached flag. Preconditions, reported and never stopping
  // the ending from being recorded as given: "a failure is not ok"; "a check of <journey>,
  // not <check>" (the check is one of the journey's check words). A timeout of a
  // "chat.list" attempt without a code takes the word of the directory phase its context
  // last set as the code; a code given always wins.
  void fail(JourneyAttemptFailure failure) const;

  // Ends the attempt as the failure `error` (`JourneyReporter::outcome`), with the error's
  // own failure word as code where the journey has one: "chat.list" its credential
  // failure; "chat.open" its history-open failure; "chat.live" its live phase, and its
  // credential failure as "live_..." when it has one (which wins over the phase).
  void fail(const VeltoError& error, std::optional<std::string> check = std::nullopt,
            std::optional<bool> cached = std::nullopt) const;

  // Leaves the attempt: `abandon(true)`.
  void leave() const;

  // Ends the attempt without a result. When `quietWithinBudget` and it has run no longer
  // than its journey's budget, it only stops being open: nothing is recorded or saved.
  // Otherwise it is recorded and queued as abandoned.
  void abandon(bool quietWithinBudget) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_ATTEMPT_H_
