// CollaborationProgress: the latest progress a collaborating work context reported (a
// numbered, timed line in one of five states, with an optional step count and plan), with
// its steps and the two questions asked of it: is it waiting on the person, is it going.
//
// Not for the run that started a context (collaboration_run.h). The reader never fails:
// a value that breaks a rule gives no progress.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_PROGRESS_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_PROGRESS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// How far along a counted piece of work is: 0 <= done <= total, 1 <= total <= 1000.
struct CollaborationStep {
  std::int64_t done = 0;
  std::int64_t total = 1;
  std::optional<std::string> name;  // 1 to 1000 characters, as sent

  friend bool operator==(const CollaborationStep&, const CollaborationStep&) = default;
};

// One step of a context's plan, identified by `id`.
struct CollaborationPlanStep {
  std::string id;    // 1 to 200 characters, as sent
  std::string name;  // 1 to 1000 characters, as sent

  friend bool operator==(const CollaborationPlanStep&, const CollaborationPlanStep&) = default;
};

// A context's latest progress. A plain value, compared field by field. Character counts are
// characters as a person sees them.
struct CollaborationProgress {
  std::int64_t seq = 1;                      // "seq", whole, at least 1
  Date at;                                   // "at"
  std::string text;                          // "text", 1 to 1000 characters as sent
  std::string state;                         // "state", one of `states`
  std::optional<CollaborationStep> step;     // "step"
  std::optional<std::string> label;          // "blockedLabel"."text" when derived
  std::optional<std::string> reason;         // "reason", at most 4000 characters
  bool final = false;                        // "final"
  std::vector<CollaborationPlanStep> plan;   // "plan"."steps", of the first 50

  // The five states of progress.
  static constexpr std::array<std::string_view, 5> states{"working", "waiting_on_person",
                                                          "blocked", "done", "failed"};
  // The label of progress that waits on the person.
  static constexpr std::string_view waitingOnYouLabel = "Waiting on you";

  // The progress in `value`, or none when a rule breaks: an object with "seq" a whole
  // number of at least 1, "at" a Core timestamp (VeltoInstant), "text" of 1 to 1000
  // characters and "state" one of `states`; a "step" object must hold whole "done" and
  // "total" with 0 <= done <= total and 1 <= total <= 1000, else the whole progress is
  // refused. The label is taken only when "blockedLabel"."derived" is true and its "text" is
  // a string of at most 1000 characters; plan steps that do not read are skipped.
  [[nodiscard]] static std::optional<CollaborationProgress> read(JSONValueRef value);

  // Whether the state is "waiting_on_person" and the label exactly "Waiting on you".
  [[nodiscard]] bool waitingOnYou() const;
  // Whether the work still goes: the state is neither "done" nor "failed".
  [[nodiscard]] bool going() const;
  // Whether the state is "done" or "failed".
  [[nodiscard]] bool ended() const { return !going(); }

  friend bool operator==(const CollaborationProgress&, const CollaborationProgress&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_PROGRESS_H_
