/*
 * Turns the JSON of a sync pull into checked values, dropping list entries it can't use but
 * refusing an answer whose frame is wrong. SyncAnswer::of checks version, cookie and "changes"
 * first, then filters the reset names and passes each change through SyncChange::of. Both readers
 * test the input before they build, because the constructors only report a broken precondition and
 * still produce the value. The one list of models decides what is known throughout.
 */
#include "client/waiting/sync_answer.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/core/text_scanner.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kPersonal = "personal";
constexpr std::string_view kSpaceScope = "space:";

bool allKnown(const std::set<std::string>& names) {
  return std::all_of(names.begin(), names.end(),
                     [](const std::string& name) { return SyncAnswer::isModel(name); });
}

bool allKnown(const std::vector<SyncChange>& changes) {
  return std::all_of(changes.begin(), changes.end(),
                     [](const SyncChange& change) { return SyncAnswer::isModel(change.model); });
}

}  // namespace

// The parameters share the members' names and have been moved from by the time the body runs, so
// the checks must go through `this`.
SyncChange::SyncChange(std::string model, std::string id, std::optional<JSONValue::Object> data)
    : model(std::move(model)), id(std::move(id)), data(std::move(data)) {
  VELTO_PRE(SyncAnswer::isModel(this->model), "a model this app keeps");
  VELTO_PRE(reading::hasCharacters(this->id, 1, maxID), "a bounded object id");
}

std::optional<SyncChange> SyncChange::of(JSONValueRef json) {
  // Each failed test gives none instead of throwing, so one odd element costs only itself and not
  // the whole answer.
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto model = json["model"].string();
  if (!model || !SyncAnswer::isModel(*model)) return std::nullopt;
  auto id = reading::stringOfLength(json["id"], 1, maxID);
  const auto op = json["op"].string();
  if (!id || !op) return std::nullopt;
  if (*op == "put") {
    // A put without an object is refused, since a change with no data would read as a delete. An
    // empty object is still a put.
    const JSONValue::Object* data = json["data"].object();
    if (data == nullptr) return std::nullopt;
    return SyncChange(std::string(*model), std::move(*id), *data);
  }
  // An "op" other than these two words falls through to none.
  if (*op == "delete") return SyncChange(std::string(*model), std::move(*id), std::nullopt);
  return std::nullopt;
}

SyncAnswer::SyncAnswer(std::string cookie, std::set<std::string> reset,
                       std::vector<SyncChange> changes)
    : cookie(std::move(cookie)), reset(std::move(reset)), changes(std::move(changes)) {
  VELTO_PRE(reading::hasCharacters(this->cookie, 1, maxCookie), "a bounded sync cookie");
  VELTO_PRE(allKnown(this->reset), "only known models are reset");
  VELTO_PRE(allKnown(this->changes), "only known models are changed");
}

bool SyncAnswer::isModel(std::string_view model) {
  return std::find(models.begin(), models.end(), model) != models.end();
}

bool SyncAnswer::isMemoryScope(std::string_view scope) {
  if (scope == kPersonal) return true;
  // The literal is consumed first and the ULID test gets all that is left, so "space:" alone
  // fails, and so does a valid ULID with text after it.
  text::Scanner scan(scope);
  return scan.literal(kSpaceScope) && WorldID::ulid(scan.rest());
}

SyncAnswer SyncAnswer::of(JSONValueRef json) {
  const auto version = json["schema_version"].intValue();
  auto cookie = reading::stringOfLength(json["cookie"], 1, maxCookie);
  // Only these three members can fail the whole answer. A version of 3 is refused even when the
  // rest reads well.
  if (!version || (*version != 1 && *version != 2) || !cookie ||
      json["changes"].array() == nullptr) {
    throw VeltoError(VeltoError::Code::unreadable, std::string(unreadableMessage));
  }
  std::set<std::string> reset;
  // Unknown names are skipped and repeated ones fold together in the set: "card", "card", "other"
  // leaves just "card".
  for (const JSONValue& name : reading::items(json["reset"])) {
    const auto text = name.string();
    if (text && isModel(*text)) reset.emplace(*text);
  }
  SyncAnswer answer(std::move(*cookie), std::move(reset),
                    reading::records(json["changes"], &SyncChange::of));
  VELTO_POST(allKnown(answer.changes), "only models this app keeps");
  return answer;
}

}  // namespace velto
