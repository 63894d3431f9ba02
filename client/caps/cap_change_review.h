// CapChangeReview: a proposed new version of a cap as the person reviews it, read leniently
// from the server's change (a missing or ill-typed member takes its default; only a missing
// version id leaves no review).
//
// Not the operations that propose and settle changes (caps_api.h), nor the waiting change of
// a hand-over (cap_change_waiting.h).
#ifndef VELTO_CLIENT_CAPS_CAP_CHANGE_REVIEW_H_
#define VELTO_CLIENT_CAPS_CAP_CHANGE_REVIEW_H_

#include <optional>
#include <string>
#include <vector>

#include "client/caps/cap_try_form.h"
#include "client/core/json_value.h"

namespace velto {

// A proposed version. A value; equality member by member; safe to share between threads.
struct CapChangeReview {
  // What a cap allows, in words.
  struct Allows {
    std::optional<std::string> summary;
    std::vector<std::string> does;
    std::vector<std::string> limits;

    friend bool operator==(const Allows&, const Allows&) = default;
  };

  // Never empty.
  std::string versionID;
  // "A change" when the server gives none.
  std::string title;
  std::optional<std::string> request;
  bool byAgent = false;
  std::vector<std::string> answers;
  std::optional<std::string> changes;
  Allows before;
  Allows after;
  std::optional<std::string> uses;
  std::vector<CapTryForm> tryForms;

  // The review of `change`, with the forms of `tryForms` (none when absent or not a list);
  // none when the change is absent or has no "versionId". Never fails.
  [[nodiscard]] static std::optional<CapChangeReview> read(JSONValueRef change,
                                                           JSONValueRef tryForms = {});

  friend bool operator==(const CapChangeReview&, const CapChangeReview&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_CHANGE_REVIEW_H_
