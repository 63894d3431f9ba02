// ImproveStep: where a request to the cap writer to change a cap stands, read leniently from
// the writer's answer. Never fails: anything it cannot place is `Refused`.
//
// Not the review of a written version (cap_change_review.h).
#ifndef VELTO_CLIENT_CAPS_IMPROVE_STEP_H_
#define VELTO_CLIENT_CAPS_IMPROVE_STEP_H_

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/caps/cap_change_review.h"
#include "client/core/json_value.h"

namespace velto {

// One step. A value; equal when the same case with equal values.
struct ImproveStep {
  // The writer wrote a new version, to be reviewed.
  struct Written {
    CapChangeReview review;
    friend bool operator==(const Written&, const Written&) = default;
  };
  // The writer asks the person something in the session named.
  struct Question {
    std::string sessionID;
    std::string question;
    std::vector<std::string> assumptions;
    friend bool operator==(const Question&, const Question&) = default;
  };
  // A connection (key) is needed first; the url leads to adding it.
  struct NeedsKey {
    std::string message;
    std::optional<std::string> url;
    friend bool operator==(const NeedsKey&, const NeedsKey&) = default;
  };
  // Nothing was changed, with the reason in words.
  struct Refused {
    std::string reason;
    friend bool operator==(const Refused&, const Refused&) = default;
  };

  std::variant<Written, Question, NeedsKey, Refused> step;

  // The step of the writer's answer. Only the exact statuses "written", "question" and
  // "needs_key" are told apart; a written change without a version id is refused.
  [[nodiscard]] static ImproveStep read(JSONValueRef answer);

  friend bool operator==(const ImproveStep&, const ImproveStep&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_IMPROVE_STEP_H_
