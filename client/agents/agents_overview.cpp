#include "client/agents/agents_overview.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/internal/page_json.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using agents_internal::flag;
using agents_internal::pageID;
using agents_internal::pageText;
using agents_internal::sitePathText;

namespace {

constexpr std::int64_t kAttention = 20;
constexpr std::int64_t kRowComputers = 200;
constexpr std::int64_t kFrom = 20;
constexpr std::int64_t kComputers = 200;
constexpr std::int64_t kRows = 1000;
constexpr std::string_view kComputerPathPrefix = "/agents/computer/";

std::optional<VeltoComputer> readVeltoComputer(const JSONValue& json, bool primary) {
  auto deviceID = pageID(json["deviceId"]);
  auto name = pageText(json["name"], 200);
  if (!deviceID || !isUUIDString(*deviceID) || !name) return std::nullopt;
  VeltoComputer computer;
  computer.status = StatusWords::read(json["status"]);
  auto path = sitePathText(json["path"], 300);
  computer.path = path ? std::move(*path)
                       : std::string(kComputerPathPrefix) + text::lowercased(*deviceID);
  computer.deviceID = std::move(*deviceID);
  computer.name = std::move(*name);
  computer.engines = pageText(json["engines"], 300);
  computer.primary = primary;
  return computer;
}

bool claimsPrimary(const JSONValue& element) {
  return element.object() != nullptr && flag(element["primary"]);
}

std::vector<VeltoComputer> readFrom(JSONValueRef value) {
  const auto elements = JSONValue::readItems(value, kFrom);
  const auto claims = std::count_if(elements.begin(), elements.end(), claimsPrimary);
  std::vector<VeltoComputer> computers;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& element : elements) {
    auto computer = readVeltoComputer(element, claims == 1 && claimsPrimary(element));
    if (computer && seen.insert(computer->id()).second) computers.push_back(std::move(*computer));
  }
  VELTO_POST(computers.size() <= static_cast<std::size_t>(kFrom) &&
                 std::count_if(computers.begin(), computers.end(),
                               [](const VeltoComputer& c) { return c.primary; }) <= 1,
             "one primary at most, a bounded list");
  return computers;
}

std::vector<ComputerView> readComputers(JSONValueRef value) {
  std::vector<ComputerView> computers;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& element : JSONValue::readItems(value, kComputers)) {
    auto computer = ComputerView::read(element);
    if (computer && seen.insert(computer->id()).second) computers.push_back(std::move(*computer));
  }
  return computers;
}

std::vector<AgentsRow> readRows(JSONValueRef value) {
  std::vector<AgentsRow> rows;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& element : JSONValue::readItems(value, kRows)) {
    auto row = AgentsRow::read(element);
    if (row && seen.insert(row->ref).second) rows.push_back(std::move(*row));
  }
  return rows;
}

// The words of a "fix" object that has them, else the "fix" text itself.
std::optional<std::string> fixOf(JSONValueRef value) {
  if (const auto* object = value.object(); object != nullptr && object->contains("words")) {
    return pageText(value["words"], 200);
  }
  return pageText(value, 200);
}

std::optional<YourVelto::CloudFallback> cloudFallbackOf(JSONValueRef value) {
  auto line = pageText(value["line"], 500);
  const JSONValueRef status = value["status"];
  if (!line || status.object() == nullptr || !pageText(status["words"], 80)) return std::nullopt;
  return YourVelto::CloudFallback{StatusWords::read(status), std::move(*line)};
}

}  // namespace

std::optional<AgentsAttention> AgentsAttention::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto words = pageText(json["words"], 300);
  auto action = pageText(json["action"], 80);
  if (!words || !action) return std::nullopt;
  return AgentsAttention{std::move(*words), pageText(json["detail"], 1000), std::move(*action),
                         sitePathText(json["path"], 300).value_or(std::string(AgentsRow::defaultPath))};
}

std::string VeltoComputer::id() const { return text::lowercased(deviceID); }

std::optional<YourVelto> YourVelto::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto answers = pageText(json["answers"], 500);
  if (!answers) return std::nullopt;
  YourVelto velto;
  velto.agentID = pageID(json["agentId"]);
  velto.status = StatusWords::read(json["status"]);
  velto.answers = std::move(*answers);
  velto.line = pageText(json["line"], 500);
  velto.fix = fixOf(json["fix"]);
  velto.whenOff = pageText(json["whenOff"], 500).value_or("");
  velto.computer = RowComputer::read(json["computer"]);
  for (const JSONValue& element : JSONValue::readItems(json["computers"], kRowComputers)) {
    if (auto computer = RowComputer::read(element)) velto.computers.push_back(std::move(*computer));
  }
  velto.cloudOffered = flag(json["cloud"]["offered"]);
  velto.from = readFrom(json["from"]);
  velto.path = sitePathText(json["path"], 300).value_or(std::string(defaultPath));
  velto.changePath = sitePathText(json["changePath"], 300).value_or(std::string(defaultPath));
  velto.cloudFallback = cloudFallbackOf(json["cloudFallback"]);
  return velto;
}

std::optional<AgentsOverview> AgentsOverview::read(JSONValueRef json) {
  if (json.object() == nullptr || json["schema"].string() != schema) return std::nullopt;
  AgentsOverview page;
  for (const JSONValue& element : JSONValue::readItems(json["attention"], kAttention)) {
    if (auto entry = AgentsAttention::read(element)) page.attention.push_back(std::move(*entry));
  }
  page.yourVelto = YourVelto::read(json["yourVelto"]);
  page.computers = readComputers(json["computers"]);
  page.computersLabel =
      pageText(json["computersLabel"], 80).value_or(std::string(defaultComputersLabel));
  page.quietComputers = readComputers(json["quietComputers"]);
  page.jobs = readRows(json["jobs"]);
  page.apps = readRows(json["apps"]);
  page.notSeen = readRows(json["notSeen"]);
  page.pausedAll = flag(json["pausedAll"]);
  page.gaps = JSONValue::readStrings(json["gaps"], 20, 1000);
  std::set<std::string, std::less<>> devices;
  VELTO_POST(std::all_of(page.computers.begin(), page.computers.end(),
                         [&](const ComputerView& c) { return devices.insert(c.id()).second; }),
             "each computer once");
  return page;
}

std::vector<AgentsRow> AgentsOverview::rows() const {
  std::vector<AgentsRow> rows;
  rows.insert(rows.end(), jobs.begin(), jobs.end());
  rows.insert(rows.end(), apps.begin(), apps.end());
  rows.insert(rows.end(), notSeen.begin(), notSeen.end());
  for (const ComputerView& computer : allComputers()) {
    const auto connected = computer.alsoConnected();
    rows.insert(rows.end(), connected.begin(), connected.end());
  }
  return rows;
}

std::vector<ComputerView> AgentsOverview::allComputers() const {
  std::vector<ComputerView> all = computers;
  all.insert(all.end(), quietComputers.begin(), quietComputers.end());
  return all;
}

}  // namespace velto
