/*
 * Turns an answer that lists suggested projects into values. The SuggestionsRead decoder walks the
 * list and hands each element to ProjectSuggestion::read, which in turn hands a choice still under
 * way to Pending::read. Both return none for a value they cannot use, while the decoder fails when
 * the list itself is missing. Repeats are caught with a set local to each read: session keys
 * within one suggestion, ids across the list. A key enters its set only once its element has
 * proved readable, so a bad first copy does not hide a good later one.
 */
#include "client/projects/project_suggestion.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/projects/project_keys.h"
#include "client/projects/sessions_page.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::int64_t kBound = static_cast<std::int64_t>(projectListBound);
constexpr const char* kKeptChoice = "a kept Track or Add, under its key";

}  // namespace

// Inside the body the bare names mean the parameters, and `idempotencyKey` has been moved from by
// then, so the check has to go through `this->`. Its result is discarded: a broken rule does not
// stop the construction.
ProjectSuggestion::Pending::Pending(SuggestionChoice choice, std::optional<std::string> project,
                                    std::optional<std::string> name,
                                    std::optional<std::string> note, std::string idempotencyKey,
                                    std::optional<std::string> failure)
    : choice(choice),
      project(std::move(project)),
      name(std::move(name)),
      note(std::move(note)),
      idempotencyKey(std::move(idempotencyKey)),
      failure(std::move(failure)) {
  (void)VELTO_PRE(this->choice != SuggestionChoice::dismiss && isUUIDString(this->idempotencyKey),
                  kKeptChoice);
}

std::optional<ProjectSuggestion::Pending> ProjectSuggestion::Pending::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto choiceText = json["choice"].string();
  const auto choice = choiceText ? fromRawValue<SuggestionChoice>(*choiceText) : std::nullopt;
  // "dismiss" is a valid raw value and parses, so it has to be refused separately; otherwise the
  // constructor's precondition would be broken.
  if (!choice || *choice == SuggestionChoice::dismiss) return std::nullopt;
  auto key = reading::string(json["idempotencyKey"]);
  if (!key || !isUUIDString(*key)) return std::nullopt;
  return Pending(*choice, reading::sentText(json["project"]), reading::sentText(json["name"]),
                 reading::sentText(json["note"]), std::move(*key),
                 reading::sentText(json["failure"]));
}

// Comparing an empty optional with text gives false, so a choice without a failure is not lasting.
// Any other failure code counts as one that may pass.
bool ProjectSuggestion::Pending::lasting() const {
  return failure == "invalid_input" || failure == "not_found";
}

// Only the id, the kind and, for a repository suggestion, the repository can make the whole
// suggestion unreadable.
std::optional<ProjectSuggestion> ProjectSuggestion::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = reading::string(json["id"]);
  if (!id || !SuggestionKey::valid(*id)) return std::nullopt;
  const auto kindText = json["kind"].string();
  const auto kind = kindText ? fromRawValue<Kind>(*kindText) : std::nullopt;
  if (!kind) return std::nullopt;
  ProjectSuggestion suggestion;
  suggestion.id = std::move(*id);
  suggestion.kind = *kind;
  suggestion.repository = reading::sentText(json["repository"]);
  if (*kind == Kind::repository && !suggestion.repository) return std::nullopt;
  suggestion.name = reading::sentText(json["name"]);
  suggestion.why = reading::sentText(json["why"]);
  suggestion.discoverySummary = reading::sentText(json["discoverySummary"]);
  // Assigned only when there is a text, so that the default "unnamed" survives.
  if (auto naming = reading::sentText(json["naming"])) suggestion.naming = std::move(*naming);
  suggestion.readings = reading::count(json["readings"]);
  suggestion.days = reading::count(json["days"]);
  suggestion.firstDay = reading::sentText(json["firstDay"]);
  suggestion.lastDay = reading::sentText(json["lastDay"]);
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(json["members"], kBound)) {
    if (!reading::isFilledObject(item)) continue;
    auto readingKey = reading::stringOfLength(item["readingKey"], 1, 620);
    // The key is copied into `seen` before it is moved into the member below. Keys a, b, a give
    // the members a and b; a repeat costs only that member, not the suggestion.
    if (!readingKey || !seen.insert(*readingKey).second) continue;
    suggestion.members.push_back({std::move(*readingKey), reading::sentText(item["harness"]),
                                  reading::sentText(item["day"]),
                                  reading::string(item["firstPrompt"])});
  }
  suggestion.moreMembers = reading::count(json["moreMembers"]);
  // An unreadable pending choice does not drop the suggestion, which then looks like one with no
  // choice under way.
  if (json["pending"]) suggestion.pending = Pending::read(json["pending"]);
  (void)VELTO_POST(seen.size() == suggestion.members.size(),
                   "the suggestion by its id, each session once");
  return suggestion;
}

std::optional<std::string> ProjectSuggestion::repositoryName() const {
  if (!repository) return std::nullopt;
  std::string_view rest = *repository;
  // A view into `repository`, copied into a string on return. For "owner/app/" it becomes "owner",
  // then "app"; the empty rest after the last slash ends the loop. For "//" no piece is found, so
  // the whole text is returned.
  std::string_view last;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    if (!piece.empty()) last = piece;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return last.empty() ? *repository : std::string(last);
}

SuggestionsRead StoredCoding<SuggestionsRead>::decode(const JSONValue& value, StoredPath& path) {
  const JSONValue* list = storedObject(value, path).find("suggestions");
  // The failure must not return, because `list` is dereferenced below.
  if (list == nullptr || list->array() == nullptr) {
    path.fail(DecodingError::Kind::dataCorrupted, "suggestions", "an answer lists the suggestions");
  }
  SuggestionsRead read;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(*list, kBound)) {
    auto suggestion = ProjectSuggestion::read(item);
    // The id is inserted before the suggestion is moved, since the move would empty it.
    if (suggestion && seen.insert(suggestion->id).second) {
      read.suggestions.push_back(std::move(*suggestion));
    }
  }
  for (const JSONValue& item : reading::items(value["projects"], kBound)) {
    if (item.object() == nullptr) continue;
    auto key = reading::string(item["key"]);
    auto name = reading::stringOfLength(item["name"], 1, reading::kAnyLength);
    if (key && ProjectKey::valid(*key) && name) {
      read.projects.push_back({std::move(*key), std::move(*name)});
    }
  }
  if (!VELTO_POST(seen.size() == read.suggestions.size(), "each suggestion once")) {
    throw UnexpectedFailure();
  }
  return read;
}

}  // namespace velto
