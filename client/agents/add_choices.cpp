/*
 * Reads the add-agent offer from loosely shaped JSON into typed values. AddChoices::read hands
 * each list to a reader for one entry: groups read their rows and folds, folds read rows, and a
 * row reads its harness and session. An entry reader gives nothing when a member it depends on is
 * missing, and fills the others with defaults. Only a missing "groups" array makes the whole offer
 * fail. The space id read here is what AddAgentAPI::choices compares with the space it asked for.
 */
#include "client/agents/add_choices.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/core/web_link.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// The fallback covers a member that is not a string; an empty string that was sent is kept as it
// is.
std::string stringOr(JSONValueRef json, std::string otherwise) {
  return reading::string(json).value_or(std::move(otherwise));
}

// Treats an empty string as absent. White space alone still passes, because nothing is trimmed.
std::optional<std::string> filledString(JSONValueRef json) {
  auto text = reading::string(json);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Giving nothing here does not drop the row: AddRow::read stores the empty result and keeps the
// rest.
std::optional<AddHarness> harnessOf(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::string(json["id"]);
  auto deviceID = filledString(json["deviceId"]);
  if (!id || !deviceID) return std::nullopt;
  // The id is copied, not moved, because the next initializer still needs it as the fallback name:
  // an object with only "id" "codex" and a device id is named "codex".
  AddHarness harness{*id, stringOr(json["name"], *id), std::move(*deviceID), stringOr(json["computer"], "")};
  return harness;
}

std::optional<AddSession> sessionOf(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto contextID = reading::string(json["contextId"]);
  if (!contextID) return std::nullopt;
  return AddSession{std::move(*contextID), stringOr(json["harness"], "session"), reading::string(json["folder"])};
}

std::vector<AddRow> rowsOf(JSONValueRef json) { return reading::records(json, reading::kListBound, &AddRow::read); }

std::optional<AddFold> foldOf(const JSONValue& json) {
  auto title = reading::string(json["title"]);
  if (json.object() == nullptr || !title) return std::nullopt;
  // The rows are not tested, so a fold can come back with an empty list.
  return AddFold{std::move(*title), rowsOf(json["rows"])};
}

std::optional<AddGroup> groupOf(const JSONValue& json) {
  auto title = reading::string(json["title"]);
  if (json.object() == nullptr || !title) return std::nullopt;
  auto folds = reading::records(json["folds"], reading::kListBound, &foldOf);
  // Runs per group, so two groups may each have a fold of the same title. A dropped fold takes its
  // rows with it; they are not merged into the one kept.
  agents_internal::keepEachOnce(folds, [](const AddFold& fold) -> const std::string& { return fold.title; });
  return AddGroup{std::move(*title), rowsOf(json["rows"]), reading::string(json["summary"]), std::move(folds)};
}

std::optional<AddSpaceRow> spaceOf(const JSONValue& json) {
  auto spaceID = reading::string(json["spaceId"]);
  auto name = reading::string(json["name"]);
  if (json.object() == nullptr || !spaceID || !SpacesAPI::isID(*spaceID) || !name) return std::nullopt;
  // Must be taken before the name is moved into the result below, since the name is its fallback:
  // a space named "Home" without a "line" gets the line "Home".
  std::string line = stringOr(json["line"], *name);
  return AddSpaceRow{std::move(*spaceID), std::move(*name), stringOr(json["with"], ""), reading::string(json["active"]),
                     std::move(line), reading::flag(json["given"])};
}

std::optional<AddLevel> levelOf(const JSONValue& json) {
  auto level = reading::string(json["level"]);
  if (json.object() == nullptr || !level) return std::nullopt;
  // Built before the level is moved, for the same reason as the line in spaceOf: "folders" without
  // a "levelName" is shown as "folders".
  std::string levelName = stringOr(json["levelName"], *level);
  return AddLevel{std::move(*level), std::move(levelName), stringOr(json["words"], "")};
}

}  // namespace

// Settles the members a row cannot do without first; after that nothing drops the row. A row with
// a "harness" lacking its "deviceId", for example, still reads, with no harness.
std::optional<AddRow> AddRow::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = filledString(json["key"]);
  auto title = filledString(json["title"]);
  auto action = reading::string(json["action"]);
  // The comparison is exact, so "Add" is not "add". Rows with a new server action stay out of the
  // offer until that action is added to AddRow::actions.
  if (!id || !title || !action ||
      std::find(actions.begin(), actions.end(), *action) == actions.end()) {
    return std::nullopt;
  }
  AddRow row;
  row.id = std::move(*id);
  row.title = std::move(*title);
  row.sub = stringOr(json["sub"], "");
  row.problem = reading::string(json["problem"]);
  row.action = std::move(*action);
  row.label = stringOr(json["label"], "");
  row.agent = reading::string(json["agent"]);
  row.harness = harnessOf(json["harness"]);
  row.session = sessionOf(json["session"]);
  // The host opens or copies the row's address: only a link the host may open is kept.
  row.url = webLink(json["url"].string(), links::httpsOrApp);
  row.held = reading::string(json["held"]);
  row.outside = reading::string(json["outside"]);
  row.lead = reading::flag(json["lead"]);
  VELTO_POST(!row.id.empty(), "a keyed row");
  return row;
}

AddChoices AddChoices::read(JSONValueRef answer) {
  // An empty array passes and gives an offer without groups; a missing member or one of another
  // type does not.
  if (answer["groups"].array() == nullptr) throw VeltoError::unreadable(answerName);
  AddChoices choices;
  const JSONValueRef space = answer["space"];
  // Without a "space" object the id stays empty, which marks an offer for the fleet. When
  // AddAgentAPI::choices asked for a space, that empty id differs from the one asked and the offer
  // is refused.
  if (space.object() != nullptr) {
    choices.spaceID = reading::string(space["spaceId"]);
    choices.spaceName = reading::string(space["name"]);
    choices.question = reading::string(space["question"]);
  }
  choices.groups = reading::records(answer["groups"], reading::kListBound, &groupOf);
  agents_internal::keepEachOnce(choices.groups, [](const AddGroup& group) -> const std::string& { return group.title; });
  choices.spaces = reading::records(answer["spaces"], reading::kListBound, &spaceOf);
  choices.levels = reading::records(answer["levels"], reading::kListBound, &levelOf);
  return choices;
}

}  // namespace velto
