// WorkProgress: a snapshot of the progress of one delegated request, as the server tracks it
// from the request until its attempt ends, read from the server's "velto-work-progress/v1"
// objects; which of two snapshots is newer; how long the work has taken; and the fixed words
// for its state, its task, its timing and any delay.
//
// Not the server's clock: callers pass its estimate (WorkProgressClock::now()) as
// `serverNow`; without one, the snapshot's own observation time stands in for it.
#ifndef VELTO_CLIENT_CORE_WORK_PROGRESS_H_
#define VELTO_CLIENT_CORE_WORK_PROGRESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One snapshot; compared field by field. Stored with the field names as keys, in field
// order, optional fields left out when none; decoding requires every other field and checks
// nothing further. A plain value: every operation is a pure function, safe on any thread.
struct WorkProgress {
  std::string requestID;                 // 1 to 200 UTF-16 code units, trimmed
  std::int64_t sequence = 0;             // 0 to maximumSequence
  std::string state;                     // the attempt's state, 1 to 80 characters, as sent
  std::optional<std::string> taskState;  // the task's state, at most 80 characters, trimmed
  std::optional<bool> taskWaiting;       // the task is waiting
  Date requestedAt;                      // when the request was made
  Date observedAt;                       // when the server observed this; not before requestedAt
  std::optional<Date> startedAt;
  std::optional<Date> finishedAt;  // not before requestedAt
  std::optional<Date> lastActivityAt;
  std::optional<Date> lastProgressAt;
  std::optional<Date> lastRecoveryAt;
  std::optional<std::string> delayReason;        // "earlier_request" or "recovering"
  std::optional<std::string> blockingMessageID;  // a lowercased UUID
  bool terminal = false;                         // the attempt has ended
  std::optional<std::string> summary;  // the latest milestone's, 1 to 280 characters, as sent

  // The schema of the server's snapshots.
  static constexpr std::string_view schema = "velto-work-progress/v1";
  // The largest sequence number (2^53 - 1).
  static constexpr std::int64_t maximumSequence = 9'007'199'254'740'991;
  static constexpr std::string_view waitingOnYou = "Waiting on you";
  static constexpr std::string_view waitingOnOwner = "Waiting on its owner";
  static constexpr std::string_view earlierRequest =
      "Your message is saved. Velto will get to it after the earlier request.";

  // The snapshot of a server object of `schema` (exactly), with a request id, a whole
  // "sequence", a "state", readable request and observation times (observed not before
  // requested), a boolean "terminal", and a finish time that, when readable, is not before
  // the request. None for anything else. Optional fields that break their rule are none; a
  // milestone's summary is kept only with a readable time and a whole sequence. Keys are
  // read camelCase first, then snake_case. Never fails.
  [[nodiscard]] static std::optional<WorkProgress> read(JSONValueRef json);

  // The newer of this snapshot (held) and `received`: a different request replaces it; of
  // the same request a held terminal snapshot is kept over a received one that is not;
  // otherwise the higher sequence wins (a received terminal snapshot with a lower sequence
  // does not replace a running one), and on equal sequences this one only when observed
  // later. Precondition
  // "two identified progress snapshots" (both request ids not empty) is reported when broken.
  [[nodiscard]] WorkProgress keepingNewest(const WorkProgress& received) const;

  // Seconds the work has taken, never negative: for a terminal snapshot from request to
  // finish (none without a finish); otherwise from request to `serverNow`, which counts as
  // observedAt when none or earlier.
  [[nodiscard]] std::optional<double> elapsed(std::optional<Date> serverNow) const;

  // The task's words (taskStateWords()), else the state's words, else "Status unavailable".
  [[nodiscard]] std::string stateWords() const;
  // taskStateWords(true, none).
  [[nodiscard]] std::optional<std::string> taskStateWords() const;
  // The words of the task's state: waitingOn(you, name) for "waiting_for_input", otherwise
  // its row of the fixed table; none without a task state or for one outside the table.
  [[nodiscard]] std::optional<std::string> taskStateWords(
      bool you, std::optional<std::string_view> name) const;
  // How long the work took or has been going: "Timing unavailable", "Attempt took 5s",
  // "5s total", "5s since request", "Working for 5s" or "Waiting 5s".
  [[nodiscard]] std::string timingWords(std::optional<Date> serverNow) const;
  // Why the work is late, once two minutes have passed since its last progress (its start,
  // else its request); the earlier-request words at once; none for terminal work, while
  // "choosing", or before two minutes.
  [[nodiscard]] std::optional<std::string> delayWords(std::optional<Date> serverNow) const;

  // "Waiting on you" when `you`; otherwise "Waiting on " and the first word of `name`
  // (firstWord), or waitingOnOwner without one or when that word is "you" in any case.
  // Postcondition "only the asker is told it waits on them".
  [[nodiscard]] static std::string waitingOn(bool you, std::optional<std::string_view> name);

  // A duration as "45s", "2m 5s" or "1h 0m 7s" (whole seconds, rounded down, at most
  // maximumSequence). Precondition "a finite nonnegative duration": when broken it is
  // reported and a negative or NaN duration counts as 0, an infinite one as the largest.
  [[nodiscard]] static std::string durationWords(double seconds);

  friend bool operator==(const WorkProgress&, const WorkProgress&) = default;
};

VELTO_STORED_FIELDS(WorkProgress, requestID, sequence, state, taskState, taskWaiting, requestedAt,
                    observedAt, startedAt, finishedAt, lastActivityAt, lastProgressAt,
                    lastRecoveryAt, delayReason, blockingMessageID, terminal, summary)

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_WORK_PROGRESS_H_
