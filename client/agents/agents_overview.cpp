/*
 * Turns the server's JSON for the agents page into plain values, from the outside in:
 * AgentsOverview::read checks the schema, then hands each member to a reader for that part. A part
 * missing something essential comes back as none or is left out of its list, while lesser members
 * fall back to a default or stay unset. Lists are bounded while being read and then cleared of
 * repeats by identity, each list on its own. The finished page holds no link to the JSON, and
 * rows() and allComputers() build their joined lists from it anew on each call.
 */
#include "client/agents/agents_overview.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using agents_internal::keepEachOnce;
using agents_internal::trimmedSitePath;

constexpr std::int64_t kAttention = 20;
constexpr std::int64_t kRowComputers = 200;
constexpr std::int64_t kFrom = 20;
constexpr std::int64_t kComputers = 200;
constexpr std::int64_t kRows = 1000;
constexpr std::string_view kComputerPathPrefix = "/agents/computer/";

// Needs a UUID device id and a name; without either the computer is dropped. `primary` is decided
// by the caller, because it depends on the other elements of the list.
std::optional<VeltoComputer> readVeltoComputer(const JSONValue& json, bool primary) {
  auto deviceID = reading::word(json["deviceId"], 200);
  auto name = reading::trimmedText(json["name"], 200);
  if (!deviceID || !isUUIDString(*deviceID) || !name) return std::nullopt;
  VeltoComputer computer;
  computer.status = StatusWords::read(json["status"]);
  auto path = trimmedSitePath(json["path"], 300);
  // The fallback path is built from the device id, so this has to come before the id is moved into
  // `computer`. The path takes the id in lower case, while `deviceID` keeps the case it was sent
  // in.
  computer.path = path ? std::move(*path)
                       : std::string(kComputerPathPrefix) + text::lowercased(*deviceID);
  computer.deviceID = std::move(*deviceID);
  computer.name = std::move(*name);
  computer.engines = reading::trimmedText(json["engines"], 300);
  computer.primary = primary;
  return computer;
}

bool claimsPrimary(const JSONValue& element) {
  return element.object() != nullptr && reading::flag(element["primary"]);
}

// Reads the computers and settles which is primary. Claims are counted over the raw elements
// before unreadable ones and repeats are dropped, so two claims cancel each other even when one of
// them comes from an element that is later skipped, or when both name the same device.
std::vector<VeltoComputer> readFrom(JSONValueRef value) {
  const auto elements = JSONValue::readItems(value, kFrom);
  const auto claims = std::count_if(elements.begin(), elements.end(), claimsPrimary);
  std::vector<VeltoComputer> computers;
  for (const JSONValue& element : elements) {
    auto computer = readVeltoComputer(element, claims == 1 && claimsPrimary(element));
    if (computer) computers.push_back(std::move(*computer));
  }
  // Identity is the lower-cased device id, so the same UUID sent once in capitals and once in
  // small letters counts as one computer.
  keepEachOnce(computers, [](const VeltoComputer& computer) { return computer.id(); });
  // The single primary follows from the count above: with claims at 1 only one element can be
  // marked, and with 0 or 2 none is.
  VELTO_POST(computers.size() <= static_cast<std::size_t>(kFrom) &&
                 std::count_if(computers.begin(), computers.end(),
                               [](const VeltoComputer& c) { return c.primary; }) <= 1,
             "one primary at most, a bounded list");
  return computers;
}

std::vector<ComputerView> readComputers(JSONValueRef value) {
  auto computers = reading::records(value, kComputers, &ComputerView::read);
  keepEachOnce(computers, [](const ComputerView& computer) { return computer.id(); });
  return computers;
}

// Repeats are removed within one list only. A ref found in both "jobs" and "apps" stays in both,
// and rows() returns it twice.
std::vector<AgentsRow> readRows(JSONValueRef value) {
  auto rows = reading::records(value, kRows, &AgentsRow::read);
  keepEachOnce(rows, [](const AgentsRow& row) -> std::string_view { return row.ref; });
  return rows;
}

// The words of a "fix" object that has them, else the "fix" text itself.
std::optional<std::string> fixOf(JSONValueRef value) {
  // Once an object has "words", they decide the result: if they cannot be read there is no fix,
  // and the object itself is not tried as text.
  if (const auto* object = value.object(); object != nullptr && object->contains("words")) {
    return reading::trimmedText(value["words"], 200);
  }
  return reading::trimmedText(value, 200);
}

std::optional<YourVelto::CloudFallback> cloudFallbackOf(JSONValueRef value) {
  auto line = reading::trimmedText(value["line"], 500);
  const JSONValueRef status = value["status"];
  // StatusWords::read returns a status and has no way to say it failed, so the words are checked
  // here first. Without this, a fallback with no status of its own would still be shown.
  if (!line || status.object() == nullptr || !reading::trimmedText(status["words"], 80)) {
    return std::nullopt;
  }
  return YourVelto::CloudFallback{StatusWords::read(status), std::move(*line)};
}

}  // namespace

std::optional<AgentsAttention> AgentsAttention::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto words = reading::trimmedText(json["words"], 300);
  auto action = reading::trimmedText(json["action"], 80);
  // Both are required; a missing detail stays unset and a missing path becomes the default one.
  if (!words || !action) return std::nullopt;
  return AgentsAttention{
      std::move(*words), reading::trimmedText(json["detail"], 1000), std::move(*action),
      trimmedSitePath(json["path"], 300).value_or(std::string(AgentsRow::defaultPath))};
}

std::string VeltoComputer::id() const { return text::lowercased(deviceID); }

std::optional<YourVelto> YourVelto::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto answers = reading::trimmedText(json["answers"], 500);
  // "answers" is the only member that can make the whole assistant unreadable. Everything below
  // has a default, stays unset or yields a shorter list.
  if (!answers) return std::nullopt;
  YourVelto velto;
  velto.agentID = reading::word(json["agentId"], 200);
  velto.status = StatusWords::read(json["status"]);
  velto.answers = std::move(*answers);
  velto.line = reading::trimmedText(json["line"], 500);
  velto.fix = fixOf(json["fix"]);
  // An absent text becomes an empty string here, unlike `line` and `fix`, which stay unset;
  // callers test this one with empty().
  velto.whenOff = reading::trimmedText(json["whenOff"], 500).value_or("");
  velto.computer = RowComputer::read(json["computer"]);
  velto.computers = reading::records(json["computers"], kRowComputers, &RowComputer::read);
  velto.cloudOffered = reading::flag(json["cloud"]["offered"]);
  velto.from = readFrom(json["from"]);
  velto.path = trimmedSitePath(json["path"], 300).value_or(std::string(defaultPath));
  velto.changePath = trimmedSitePath(json["changePath"], 300).value_or(std::string(defaultPath));
  velto.cloudFallback = cloudFallbackOf(json["cloudFallback"]);
  return velto;
}

std::optional<AgentsOverview> AgentsOverview::read(JSONValueRef json) {
  // The schema must match exactly, version included, so a page of "velto-agents-page/v2" gives
  // none and is not read in part. Past this point nothing makes the read return none.
  if (json.object() == nullptr || json["schema"].string() != schema) return std::nullopt;
  AgentsOverview page;
  page.attention = reading::records(json["attention"], kAttention, &AgentsAttention::read);
  // None here does not reject the page: a page without a readable assistant still carries its
  // computers, jobs and apps.
  page.yourVelto = YourVelto::read(json["yourVelto"]);
  page.computers = readComputers(json["computers"]);
  page.computersLabel =
      reading::trimmedText(json["computersLabel"], 80).value_or(std::string(defaultComputersLabel));
  page.quietComputers = readComputers(json["quietComputers"]);
  page.jobs = readRows(json["jobs"]);
  page.apps = readRows(json["apps"]);
  page.notSeen = readRows(json["notSeen"]);
  page.pausedAll = reading::flag(json["pausedAll"]);
  page.gaps = JSONValue::readStrings(json["gaps"], 20, 1000);
  // Used only by the check below, which restates what readComputers has done for `computers`. It
  // does not cover `quietComputers`, so a device may appear in both lists.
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
  // The joined list is a temporary that the loop keeps alive until it ends, so `computer` stays
  // valid throughout.
  for (const ComputerView& computer : allComputers()) {
    // Kept in a variable so that begin() and end() below come from the same list; calling
    // alsoConnected() once for each could pair iterators of two different ones.
    const auto connected = computer.alsoConnected();
    rows.insert(rows.end(), connected.begin(), connected.end());
  }
  return rows;
}

std::vector<ComputerView> AgentsOverview::allComputers() const {
  // Starts from a copy, so the page itself is not changed and the caller owns the result.
  std::vector<ComputerView> all = computers;
  all.insert(all.end(), quietComputers.begin(), quietComputers.end());
  return all;
}

}  // namespace velto
