/*
 * Turns the JSON of a tool's answer into checked suggestion values, strict about the answer as a
 * whole and lenient about its entries. Decoding checks the list and the caption first, then hands
 * each entry to the suggestion reader. An entry that breaks a rule reads as none and is skipped,
 * so it costs only itself.
 */
#include "client/projects/collaborator_suggestion.h"

#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/projects/project_keys.h"
#include "client/projects/sessions_page.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::int64_t kBound = static_cast<std::int64_t>(projectListBound);

}  // namespace

bool CollaboratorSuggestion::valid(std::string_view text) {
  return projects_internal::isPrefixedHex32(text, "c-");
}

std::optional<CollaboratorSuggestion> CollaboratorSuggestion::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto key = reading::string(json["key"]);
  if (!key || !valid(*key)) return std::nullopt;
  auto line = reading::stringOfLength(json["line"], 1, reading::kAnyLength);
  auto invite = reading::stringOfLength(json["invite"], 1, reading::kAnyLength);
  if (!line || !invite) return std::nullopt;
  CollaboratorSuggestion suggestion;
  suggestion.key = std::move(*key);
  suggestion.line = std::move(*line);
  suggestion.invite = std::move(*invite);
  // A missing or empty sub leaves none here, whereas a missing line or invite rejects the whole
  // suggestion.
  suggestion.sub = reading::stringOfLength(json["sub"], 1, reading::kAnyLength);
  // An entry that does not read is dropped without losing the suggestion. Keys are not compared,
  // so a repeated one stays.
  for (const JSONValue& item : reading::items(json["same"], kBound)) {
    if (!reading::isFilledObject(item)) continue;
    auto sameKey = reading::stringOfLength(item["key"], 1, 200);
    auto label = reading::stringOfLength(item["label"], 1, reading::kAnyLength);
    if (sameKey && label) suggestion.same.push_back({std::move(*sameKey), std::move(*label)});
  }
  return suggestion;
}

CollaboratorsRead StoredCoding<CollaboratorsRead>::decode(const JSONValue& value,
                                                          StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  const JSONValue* list = value.object()->find("suggestions");
  if (list == nullptr || list->array() == nullptr) {
    keys.corrupted("suggestions", "an answer lists the suggestions");
  }
  const auto caption = keys.optional<std::string>("caption");
  if (!caption || caption->empty()) {
    keys.corrupted("caption", "an answer says what they are from");
  }
  CollaboratorsRead read;
  read.caption = *caption;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(*list, kBound)) {
    auto suggestion = CollaboratorSuggestion::read(item);
    // The insert fails for a key already seen, so keys A, B, A give two suggestions: the first A,
    // then B. The set copies the key before the suggestion is moved away.
    if (suggestion && seen.insert(suggestion->key).second) {
      read.suggestions.push_back(std::move(*suggestion));
    }
  }
  read.invites = keys.optional<bool>("invites").value_or(false);
  // The set grows only together with the list, so the sizes differ only if the loop above changes.
  if (!VELTO_POST(seen.size() == read.suggestions.size(), "each suggestion once")) {
    throw UnexpectedFailure();
  }
  return read;
}

}  // namespace velto
