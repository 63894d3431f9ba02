/*
 * Decodes the receipt of an answer to a project suggestion and judges how that answer ended.
 * Decoding insists only on an object that says the choice was recorded, now or earlier, and
 * whether it is complete; other defects leave a field at its default. The filing entries are
 * tallied into counts that must add up before the receipt is returned. The questions asked of it
 * afterwards use only the decoded fields.
 */
#include "client/projects/suggestion_chosen.h"

#include "client/core/answer_reading.h"
#include "client/projects/project_keys.h"
#include "client/projects/sessions_page.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::int64_t kBound = static_cast<std::int64_t>(projectListBound);

bool isOutcome(std::string_view word) {
  return word == "applied" || word == "finished" || word == "superseded" || word == "incomplete";
}

}  // namespace

SuggestionChosen::Filed::Filed(std::int64_t filed, std::int64_t yours, std::int64_t since,
                               std::int64_t gone)
    : filed(filed), yours(yours), since(since), gone(gone) {
  (void)VELTO_PRE(filed >= 0 && yours >= 0 && since >= 0 && gone >= 0, "counts");
}

// Either field is enough: an outcome of "incomplete" with the code "superseded" still counts as
// superseded.
bool SuggestionChosen::superseded() const {
  return outcome == "superseded" || incompleteCode == "superseded";
}

bool SuggestionChosen::done() const { return complete && !superseded(); }

// An absent failure equals neither word, so it gives false.
bool SuggestionChosen::lasting(const std::optional<std::string>& failure) {
  return failure == "invalid_input" || failure == "not_found";
}

SuggestionChosen StoredCoding<SuggestionChosen>::decode(const JSONValue& value,
                                                        StoredPath& path) {
  storedObject(value, path);
  SuggestionChosen chosen;
  const bool recorded = reading::flag(value["recorded"]);
  chosen.duplicate = reading::flag(value["duplicate"]);
  const auto complete = value["complete"].boolValue();
  // A duplicate passes even when "recorded" is false. A missing "complete" fails instead of being
  // taken as false, which would pass for an unfinished choice.
  if ((!recorded && !chosen.duplicate) || !complete) {
    path.fail(DecodingError::Kind::dataCorrupted, "complete",
              "a receipt says it recorded the choice, and whether it is done");
  }
  chosen.complete = *complete;

  const JSONValueRef choice = value["choice"];
  if (const auto kind = choice["kind"].string()) {
    chosen.kind = fromRawValue<ProjectSuggestion::Kind>(*kind);
  }
  if (auto project = reading::string(choice["project"]);
      project && ProjectKey::valid(*project)) {
    chosen.project = std::move(project);
  }
  const JSONValueRef incomplete = value["incomplete"];
  chosen.incomplete = reading::stringOfLength(incomplete["message"], 1, reading::kAnyLength);
  chosen.incompleteCode = reading::stringOfLength(incomplete["code"], 1, reading::kAnyLength);
  if (const auto outcome = value["outcome"].string(); outcome && isOutcome(*outcome)) {
    chosen.outcome = std::string(*outcome);
  }
  if (const auto recordedChoice = choice["choice"].string()) {
    chosen.recordedChoice = fromRawValue<SuggestionChoice>(*recordedChoice);
  }

  const auto entries = reading::items(value["applied"]["filed"], kBound);
  std::int64_t filed = 0;
  std::int64_t yours = 0;
  std::int64_t since = 0;
  for (const JSONValue& entry : entries) {
    if (!reading::isFilledObject(entry)) continue;
    const auto isFiled = entry["filed"].boolValue();
    // An entry without a boolean "filed" enters no count.
    if (!isFiled) continue;
    if (*isFiled) {
      ++filed;
      continue;
    }
    // Counts each unfiled session whatever the reason, while yours and since count two of the
    // reasons within it.
    ++chosen.gone;
    const auto why = entry["why"].string();
    if (why == "kept_filed_by_you") ++yours;
    if (why == "filed_since") ++since;
  }
  if (!entries.empty()) {
    // The remainder goes to the inner gone: with 5 unfiled, 2 kept by the person and 1 filed
    // since, it is 2, while chosen.gone stays 5. Entries that are all unusable give four zeros,
    // not none.
    chosen.filed = SuggestionChosen::Filed(filed, yours, since, chosen.gone - yours - since);
  }
  const bool addsUp =
      !chosen.filed || chosen.filed->yours + chosen.filed->since + chosen.filed->gone == chosen.gone;
  if (!VELTO_POST(addsUp, "the counts add up")) throw UnexpectedFailure();
  return chosen;
}

}  // namespace velto
