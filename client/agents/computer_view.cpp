#include "client/agents/computer_view.h"

#include <utility>

#include "client/agents/internal/page_json.h"
#include "client/agents/internal/run_json.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {

using agents_internal::flag;
using agents_internal::hasCharacters;
using agents_internal::holdsWhiteSpace;
using agents_internal::pageID;
using agents_internal::pageText;
using agents_internal::sitePathText;

namespace {

constexpr std::int64_t kWorkingNow = 100;
constexpr std::int64_t kAlso = 100;
constexpr std::int64_t kAgentsHere = 100;
constexpr std::int64_t kStandingHere = 200;

StatusWords::Tone toneOf(JSONValueRef value) {
  const auto given = value.string();
  if (given == "ok") return StatusWords::Tone::ok;
  if (given == "warn") return StatusWords::Tone::warn;
  return StatusWords::Tone::quiet;
}

// The first "machine" query item of the sessions link, decoded; none when the link does not
// parse, names no machine or names an empty one.
std::optional<std::string> sessionsMachineOf(JSONValueRef value) {
  const auto link = pageText(value, 400);
  if (!link) return std::nullopt;
  const auto parts = URLParts::split(*link);
  if (!parts || !parts->query) return std::nullopt;
  for (URLQueryItem& item : queryItems(*parts->query)) {
    if (item.name != "machine") continue;
    if (!item.value || item.value->empty()) return std::nullopt;
    return std::move(item.value);
  }
  return std::nullopt;
}

template <typename Record>
std::optional<std::vector<Record>> listHere(JSONValueRef value, std::int64_t max) {
  if (value.array() == nullptr) return std::nullopt;
  std::vector<Record> records;
  for (const JSONValue& element : JSONValue::readItems(value, max)) {
    if (auto record = Record::read(element)) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

std::optional<WorkingItem> WorkingItem::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto title = pageText(json["title"], 300);
  if (!title) return std::nullopt;
  WorkingItem item;
  item.isRun = json["kind"].string() == "run";
  item.title = std::move(*title);
  item.detail = pageText(json["detail"], 1000);
  item.runID = pageText(json["runId"], 64);
  item.path = sitePathText(json["path"], 300).value_or(std::string(defaultPath));
  if (!item.isRun) {
    if (const auto context = pageText(json["contextId"], 64)) {
      item.contextID = lowercasedUUID(*context);
    }
  }
  item.name = pageText(json["name"], 80);
  item.harness = pageText(json["harness"], 80);
  const JSONValueRef status = json["status"];
  if (!status) {
    item.status = StatusWords(std::string(workingWords), StatusWords::Tone::ok);
  } else if (status.object() != nullptr) {
    item.status = StatusWords::read(status);
  }
  item.doing = pageText(json["doing"], 300);
  return item;
}

std::string WorkingItem::id() const {
  const std::string& reference = runID ? *runID : contextID ? *contextID : path;
  return reference + "|" + title + "|" + detail.value_or("");
}

std::string WorkingItem::line() const {
  std::string line;
  if (doing) {
    line = *doing;
  } else if (detail) {
    line = *detail;
  } else if (harness && *harness != title) {
    line = *harness;
  } else {
    line = openNow;
  }
  VELTO_POST(!line.empty(), "a line in words");
  return line;
}

std::optional<ComputerReason> ComputerReason::read(JSONValueRef json) {
  auto code = pageText(json["code"], 200);
  if (code && (holdsWhiteSpace(*code) || !hasCharacters(*code, 1, 40))) code.reset();
  auto words = pageText(json["words"], 300);
  if (!code || !words) return std::nullopt;
  const JSONValueRef restart = json["restart"];
  ComputerReason reason{std::move(*code),        std::move(*words),
                        pageText(json["fix"], 600), toneOf(json["tone"]),
                        flag(restart["offered"]),  flag(restart["pending"]),
                        pageText(restart["words"], 600)};
  VELTO_POST(!reason.code.empty() && !reason.words.empty(), "a reason has a code and words");
  return reason;
}

std::optional<ComputerView> ComputerView::read(JSONValueRef json) {
  auto deviceID = pageText(json["deviceId"], 64);
  if (!deviceID || !isUUIDString(*deviceID)) return std::nullopt;

  ComputerView view;
  view.deviceID = std::move(*deviceID);
  view.agentID = pageID(json["agentId"]);
  view.name = pageText(json["name"], 200).value_or(std::string(defaultName));
  view.veltoApp = flag(json["veltoApp"]);
  view.title = pageText(json["title"], 220).value_or(view.name);
  view.titleLine = pageText(json["titleLine"], 220);
  view.renameVelto = flag(json["renameVelto"]);
  view.platform = pageText(json["platform"], 80);
  view.version = pageText(json["version"], 80);
  view.status = StatusWords::read(json["status"]);
  view.reason = ComputerReason::read(json["reason"]);
  view.paused = flag(json["paused"]);
  view.agentPaused = flag(json["agentPaused"]);
  view.lastUse = LastUse::read(json["lastUse"]);
  view.lastSeenAt = pageText(json["lastSeenAt"], 64);
  for (const JSONValue& element : JSONValue::readItems(json["workingNow"], kWorkingNow)) {
    if (auto item = WorkingItem::read(element)) view.workingNow.push_back(std::move(*item));
  }
  view.engines = JSONValue::readStrings(json["engines"], 20, 120);
  view.engineLine = pageText(json["engineLine"], 500);
  view.workLine = pageText(json["workLine"], 200);
  view.workSummary = pageText(json["workSummary"], 300);
  view.takesVelto = flag(json["takesVelto"]);
  view.canDo = JSONValue::readStrings(json["canDo"], 20, 600);
  view.toolsLine = pageText(json["toolsLine"], 200);
  view.agentFolders = JSONValue::readStrings(json["agentFolders"], 64, 200);
  view.cli = AgentsRow::read(json["cli"]);
  for (const JSONValue& element : JSONValue::readItems(json["also"], kAlso)) {
    if (auto row = AgentsRow::read(element)) view.also.push_back(std::move(*row));
  }
  if (const JSONValueRef assistant = json["assistant"]) {
    view.assistant = MachineAssistant::read(assistant);
  }
  view.sessionsMachine = sessionsMachineOf(json["sessionsPath"]);
  view.shared = ComputerShared::read(json["shared"]);
  view.sandbox = ComputerSandbox::read(json["sandbox"]);
  view.agentsHere = listHere<AgentHere>(json["agentsHere"], kAgentsHere);
  view.standingHere = listHere<StandingHere>(json["standingHere"], kStandingHere);
  VELTO_POST(!view.name.empty() && !view.title.empty(), "a computer has a name and a title");
  return view;
}

std::string ComputerView::id() const { return text::lowercased(deviceID); }

std::vector<AgentsRow> ComputerView::alsoConnected() const {
  std::vector<AgentsRow> rows;
  rows.reserve(also.size() + 1);
  if (cli) rows.push_back(*cli);
  rows.insert(rows.end(), also.begin(), also.end());
  return rows;
}

}  // namespace velto
