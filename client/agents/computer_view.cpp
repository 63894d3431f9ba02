/*
 * Builds the value behind a computer's page from one JSON object. Only the device id can refuse
 * the page; every later field is read on its own, so a bad member costs only itself. Nested values
 * go to the readers of their own types, and lists keep the elements that read, within a bound.
 * Derived answers such as the identity, the line of a working item and the joined connections are
 * computed on demand from the stored fields.
 */
#include "client/agents/computer_view.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::int64_t kWorkingNow = 100;
constexpr std::int64_t kAlso = 100;
constexpr std::int64_t kAgentsHere = 100;
constexpr std::int64_t kStandingHere = 200;

// Only the exact words "ok" and "warn" count. A missing value, another type or a different
// spelling such as "OK" is quiet, so an unknown tone does not raise a warning.
StatusWords::Tone toneOf(JSONValueRef value) {
  const auto given = value.string();
  if (given == "ok") return StatusWords::Tone::ok;
  if (given == "warn") return StatusWords::Tone::warn;
  return StatusWords::Tone::quiet;
}

// The first "machine" query item of the sessions link, decoded; none when the link does not
// parse, names no machine or names an empty one.
std::optional<std::string> sessionsMachineOf(JSONValueRef value) {
  const auto link = reading::trimmedText(value, 400);
  if (!link) return std::nullopt;
  const auto parts = URLParts::split(*link);
  if (!parts || !parts->query) return std::nullopt;
  // The first item named "machine" decides, even when it is empty: "tab=1&machine=a&machine=b"
  // gives "a", while "machine=&machine=b" gives none.
  for (URLQueryItem& item : queryItems(*parts->query)) {
    if (item.name != "machine") continue;
    if (!item.value || item.value->empty()) return std::nullopt;
    return std::move(item.value);
  }
  return std::nullopt;
}

// The records read from the first `max` elements of an array; none for anything else.
template <typename Record>
std::optional<std::vector<Record>> listHere(JSONValueRef value, std::int64_t max) {
  // Keeps "no list sent" apart from "a list with nothing in it": an empty array, or one whose
  // elements all fail to read, gives an empty vector and not none.
  if (value.array() == nullptr) return std::nullopt;
  return reading::records(value, max, &Record::read);
}

}  // namespace

std::optional<WorkingItem> WorkingItem::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto title = reading::trimmedText(json["title"], 300);
  if (!title) return std::nullopt;
  WorkingItem item;
  // Set before the context id is read, since that step depends on it. Any kind other than "run",
  // or none at all, makes the item a session.
  item.isRun = json["kind"].string() == "run";
  item.title = std::move(*title);
  item.detail = reading::trimmedText(json["detail"], 1000);
  item.runID = reading::trimmedText(json["runId"], 64);
  item.path =
      agents_internal::trimmedSitePath(json["path"], 300).value_or(std::string(defaultPath));
  // A context id sent with a run is ignored, so the id() of a run without a run id falls back to
  // its path.
  if (!item.isRun) item.contextID = reading::uuid(json["contextId"]);
  item.name = reading::trimmedText(json["name"], 80);
  item.harness = reading::trimmedText(json["harness"], 80);
  const JSONValueRef status = json["status"];
  // Three cases: no status means the item is working, an object is read, and any other value, such
  // as a bare string, leaves the status none.
  if (!status) {
    item.status = StatusWords(std::string(workingWords), StatusWords::Tone::ok);
  } else if (status.object() != nullptr) {
    item.status = StatusWords::read(status);
  }
  item.doing = reading::trimmedText(json["doing"], 300);
  return item;
}

std::string WorkingItem::id() const {
  // Binds to the chosen member without copying it. With no run id and no context id, a path
  // "/agents/sessions", title "Build" and no detail give "/agents/sessions|Build|"; the last bar
  // stays even when the detail is missing.
  const std::string& reference = runID ? *runID : contextID ? *contextID : path;
  return reference + "|" + title + "|" + detail.value_or("");
}

std::string WorkingItem::line() const {
  std::string line;
  if (doing) {
    line = *doing;
  } else if (detail) {
    // Each step is tried only when the one before has no value. A harness equal to the title would
    // just repeat it, so title "codex" with harness "codex" gives "Open now".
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
  auto code = reading::word(json["code"], 40);
  auto words = reading::trimmedText(json["words"], 300);
  // There is no separate object test: a value without a readable code and words ends here. The
  // fix, the tone and the restart fields cannot refuse the reason.
  if (!code || !words) return std::nullopt;
  const JSONValueRef restart = json["restart"];
  ComputerReason reason{std::move(*code),
                        std::move(*words),
                        reading::trimmedText(json["fix"], 600),
                        toneOf(json["tone"]),
                        reading::flag(restart["offered"]),
                        reading::flag(restart["pending"]),
                        reading::trimmedText(restart["words"], 600)};
  VELTO_POST(!reason.code.empty() && !reason.words.empty(), "a reason has a code and words");
  return reason;
}

std::optional<ComputerView> ComputerView::read(JSONValueRef json) {
  auto deviceID = reading::trimmedText(json["deviceId"], 64);
  // Checked on the trimmed text, and the case is kept as sent; id() lower-cases it when the
  // identity is needed.
  if (!deviceID || !isUUIDString(*deviceID)) return std::nullopt;

  ComputerView view;
  view.deviceID = std::move(*deviceID);
  view.agentID = reading::word(json["agentId"], 200);
  view.name = reading::trimmedText(json["name"], 200).value_or(std::string(defaultName));
  view.veltoApp = reading::flag(json["veltoApp"]);
  // The name must be read before this line, because the title falls back to it. With neither sent,
  // both become "A computer of yours".
  view.title = reading::trimmedText(json["title"], 220).value_or(view.name);
  view.titleLine = reading::trimmedText(json["titleLine"], 220);
  view.renameVelto = reading::flag(json["renameVelto"]);
  view.platform = reading::trimmedText(json["platform"], 80);
  view.version = reading::trimmedText(json["version"], 80);
  view.status = StatusWords::read(json["status"]);
  view.reason = ComputerReason::read(json["reason"]);
  view.paused = reading::flag(json["paused"]);
  view.agentPaused = reading::flag(json["agentPaused"]);
  view.lastUse = LastUse::read(json["lastUse"]);
  view.lastSeenAt = reading::trimmedText(json["lastSeenAt"], 64);
  // Unlike `agentsHere` and `standingHere` below, this list cannot tell a missing array from an
  // empty one.
  view.workingNow = reading::records(json["workingNow"], kWorkingNow, &WorkingItem::read);
  view.engines = JSONValue::readStrings(json["engines"], 20, 120);
  view.engineLine = reading::trimmedText(json["engineLine"], 500);
  view.workLine = reading::trimmedText(json["workLine"], 200);
  view.workSummary = reading::trimmedText(json["workSummary"], 300);
  view.takesVelto = reading::flag(json["takesVelto"]);
  view.canDo = JSONValue::readStrings(json["canDo"], 20, 600);
  view.toolsLine = reading::trimmedText(json["toolsLine"], 200);
  view.agentFolders = JSONValue::readStrings(json["agentFolders"], 64, 200);
  view.cli = AgentsRow::read(json["cli"]);
  view.also = reading::records(json["also"], kAlso, &AgentsRow::read);
  // Read only when the member is there, so an absent report stays none whatever the reader would
  // make of a missing value.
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

// Two answers that spell the same UUID in different letter case share one identity, though their
// `deviceID` fields and operator== still differ.
std::string ComputerView::id() const { return text::lowercased(deviceID); }

std::vector<AgentsRow> ComputerView::alsoConnected() const {
  std::vector<AgentsRow> rows;
  // The extra place is for the command-line row, so neither insertion has to reallocate.
  rows.reserve(also.size() + 1);
  if (cli) rows.push_back(*cli);
  rows.insert(rows.end(), also.begin(), also.end());
  return rows;
}

}  // namespace velto
