// SuggestionChosen: Core's receipt of the person's answer to a project suggestion (the answer
// of velto_project_suggestion_choose): whether it was recorded, what, whether carrying it
// out is complete, and how the suggestion's sessions were filed.
//
// Not the suggestion itself (project_suggestion.h).
#ifndef VELTO_CLIENT_PROJECTS_SUGGESTION_CHOSEN_H_
#define VELTO_CLIENT_PROJECTS_SUGGESTION_CHOSEN_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/projects/project_suggestion.h"

namespace velto {

// The receipt of a choice. A value compared field by field.
struct SuggestionChosen {
  // How the suggestion's sessions were filed.
  struct Filed {
    // Filed under the project.
    std::int64_t filed = 0;
    // Not filed: the person had filed them elsewhere ("kept_filed_by_you").
    std::int64_t yours = 0;
    // Not filed: filed since ("filed_since").
    std::int64_t since = 0;
    // The other sessions not filed.
    std::int64_t gone = 0;

    Filed() = default;
    // Stores the four counts unchanged; states "counts" (all 0 or more), reported only.
    Filed(std::int64_t filed, std::int64_t yours, std::int64_t since, std::int64_t gone);

    friend bool operator==(const Filed&, const Filed&) = default;
  };

  // Core had already recorded a choice under this idempotency key.
  bool duplicate = false;
  std::optional<ProjectSuggestion::Kind> kind;
  // The project the choice concerns (a project key).
  std::optional<std::string> project;
  bool complete = false;
  // Why carrying it out is not complete, in words, as sent.
  std::optional<std::string> incomplete;
  std::optional<std::string> incompleteCode;
  // Sessions that were not filed.
  std::int64_t gone = 0;
  // None when "applied"."filed" is empty or missing.
  std::optional<Filed> filed;
  // "applied", "finished", "superseded" or "incomplete".
  std::optional<std::string> outcome;
  std::optional<SuggestionChoice> recordedChoice;

  // Complete, and superseded neither by the outcome nor by the incomplete code.
  [[nodiscard]] bool done() const;
  [[nodiscard]] bool superseded() const;
  [[nodiscard]] bool finishedEarlier() const { return outcome == "finished"; }
  // Whether `failure` is exactly "invalid_input" or "not_found".
  [[nodiscard]] static bool lasting(const std::optional<std::string>& failure);

  friend bool operator==(const SuggestionChosen&, const SuggestionChosen&) = default;
};

// Reads a receipt. Throws DecodingError "a receipt says it recorded the choice, and whether
// it is done" unless "recorded" or "duplicate" is true and "complete" is a boolean; every
// other defect gives none, false or 0. Postcondition "the counts add up"
// (`UnexpectedFailure`). Never encoded.
template <>
struct StoredCoding<SuggestionChosen> {
  static SuggestionChosen decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_SUGGESTION_CHOSEN_H_
