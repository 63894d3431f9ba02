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

// The most elements read from any one list of the offer. The door's lists are short; the
// bound only keeps a broken answer from costing without end.
constexpr std::int64_t kListBound = 10'000;

std::optional<std::string> stringOf(JSONValueRef json) { return reading::string(json); }

std::string stringOr(JSONValueRef json, std::string otherwise) {
  return stringOf(json).value_or(std::move(otherwise));
}

std::optional<std::string> filledString(JSONValueRef json) {
  auto text = stringOf(json);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::optional<AddHarness> harnessOf(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = stringOf(json["id"]);
  auto deviceID = filledString(json["deviceId"]);
  if (!id || !deviceID) return std::nullopt;
  AddHarness harness{*id, stringOr(json["name"], *id), std::move(*deviceID), stringOr(json["computer"], "")};
  return harness;
}

std::optional<AddSession> sessionOf(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto contextID = stringOf(json["contextId"]);
  if (!contextID) return std::nullopt;
  return AddSession{std::move(*contextID), stringOr(json["harness"], "session"), stringOf(json["folder"])};
}

std::vector<AddRow> rowsOf(JSONValueRef json) { return reading::records(json, kListBound, &AddRow::read); }

std::optional<AddFold> foldOf(const JSONValue& json) {
  auto title = stringOf(json["title"]);
  if (json.object() == nullptr || !title) return std::nullopt;
  return AddFold{std::move(*title), rowsOf(json["rows"])};
}

std::optional<AddGroup> groupOf(const JSONValue& json) {
  auto title = stringOf(json["title"]);
  if (json.object() == nullptr || !title) return std::nullopt;
  auto folds = reading::records(json["folds"], kListBound, &foldOf);
  agents_internal::keepEachOnce(folds, [](const AddFold& fold) -> const std::string& { return fold.title; });
  return AddGroup{std::move(*title), rowsOf(json["rows"]), stringOf(json["summary"]), std::move(folds)};
}

std::optional<AddSpaceRow> spaceOf(const JSONValue& json) {
  auto spaceID = stringOf(json["spaceId"]);
  auto name = stringOf(json["name"]);
  if (json.object() == nullptr || !spaceID || !SpacesAPI::isID(*spaceID) || !name) return std::nullopt;
  std::string line = stringOr(json["line"], *name);
  return AddSpaceRow{std::move(*spaceID), std::move(*name), stringOr(json["with"], ""), stringOf(json["active"]),
                     std::move(line), reading::flag(json["given"])};
}

std::optional<AddLevel> levelOf(const JSONValue& json) {
  auto level = stringOf(json["level"]);
  if (json.object() == nullptr || !level) return std::nullopt;
  std::string levelName = stringOr(json["levelName"], *level);
  return AddLevel{std::move(*level), std::move(levelName), stringOr(json["words"], "")};
}

}  // namespace

std::optional<AddRow> AddRow::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = filledString(json["key"]);
  auto title = filledString(json["title"]);
  auto action = stringOf(json["action"]);
  if (!id || !title || !action ||
      std::find(actions.begin(), actions.end(), *action) == actions.end()) {
    return std::nullopt;
  }
  AddRow row;
  row.id = std::move(*id);
  row.title = std::move(*title);
  row.sub = stringOr(json["sub"], "");
  row.problem = stringOf(json["problem"]);
  row.action = std::move(*action);
  row.label = stringOr(json["label"], "");
  row.agent = stringOf(json["agent"]);
  row.harness = harnessOf(json["harness"]);
  row.session = sessionOf(json["session"]);
  // The host opens or copies the row's address: only a link the host may open is kept.
  row.url = webLink(json["url"].string(), links::httpsOrApp);
  row.held = stringOf(json["held"]);
  row.outside = stringOf(json["outside"]);
  row.lead = reading::flag(json["lead"]);
  VELTO_POST(!row.id.empty(), "a keyed row");
  return row;
}

AddChoices AddChoices::read(JSONValueRef answer) {
  if (answer["groups"].array() == nullptr) throw VeltoError::unreadable(answerName);
  AddChoices choices;
  const JSONValueRef space = answer["space"];
  if (space.object() != nullptr) {
    choices.spaceID = stringOf(space["spaceId"]);
    choices.spaceName = stringOf(space["name"]);
    choices.question = stringOf(space["question"]);
  }
  choices.groups = reading::records(answer["groups"], kListBound, &groupOf);
  agents_internal::keepEachOnce(choices.groups, [](const AddGroup& group) -> const std::string& { return group.title; });
  choices.spaces = reading::records(answer["spaces"], kListBound, &spaceOf);
  choices.levels = reading::records(answer["levels"], kListBound, &levelOf);
  return choices;
}

}  // namespace velto
