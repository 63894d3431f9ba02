/*
 * Builds an AgentsRow from the server's JSON and tells which ids a finished row goes by.
 * AgentsRow::read gives up only on a row without a ref or a name; the smaller readers it calls
 * turn bad input into an absent value or a default, so one broken field does not cost the row.
 * Some fields fall back on fields read before them, so the assignments in that method depend on
 * their order. The lookups compare lower-cased text, unlike the equality of rows.
 */
#include "client/agents/agents_row.h"

#include <utility>

#include "client/agents/agent_marks.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using agents_internal::trimmedSitePath;

constexpr std::int64_t kGrantIDs = 50;
// Bounds the elements looked at, not the members kept: an entry skipped for want of a ref still
// uses up one of the 1000.
constexpr std::int64_t kMembers = 1000;

}  // namespace

// A kind this client does not know reads like a missing one, so the row survives. Matching is
// exact: "phone" gives phone, "Phone" gives unknown.
RowKind readRowKind(JSONValueRef value) {
  const auto given = value.string();
  if (!given) return RowKind::unknown;
  return fromRawValue<RowKind>(*given).value_or(RowKind::unknown);
}

LastUse LastUse::read(JSONValueRef json) {
  return LastUse{reading::trimmedText(json["at"], 64), reading::trimmedText(json["basis"], 20),
                 reading::trimmedText(json["words"], 120)};
}

std::optional<AgentsRowFix> AgentsRowFix::read(JSONValueRef json) {
  auto words = reading::trimmedText(json["words"], 300);
  auto path = trimmedSitePath(json["path"], 300);
  // Both parts or nothing: words without a usable path would offer a fix that leads nowhere.
  if (!words || !path) return std::nullopt;
  return AgentsRowFix{std::move(*words), std::move(*path)};
}

std::optional<RowComputer> RowComputer::read(JSONValueRef json) {
  auto deviceID = reading::word(json["deviceId"], 200);
  auto name = reading::trimmedText(json["name"], 200);
  if (!deviceID || !name) return std::nullopt;
  auto title = reading::trimmedText(json["title"], 220);
  // Copies the name when there is no title, and has to run before the next line moves the name
  // away.
  std::string resolvedTitle = title ? std::move(*title) : *name;
  return RowComputer{std::move(*deviceID), std::move(*name), std::move(resolvedTitle)};
}

RowReach RowReach::read(JSONValueRef json) {
  const JSONValueRef cap = json["cap"];
  // A missing flag for "wide" becomes false, while askFirst keeps "not sent" apart from false.
  return RowReach{reading::trimmedText(json["words"], 200), reading::flag(json["wide"]),
                  json["askFirst"].boolValue(), reading::trimmedText(cap["id"], 64),
                  reading::trimmedText(cap["label"], 200)};
}

RowActions RowActions::read(JSONValueRef json) {
  if (json.object() == nullptr) return RowActions{};
  RowActions actions{reading::flag(json["rename"]), reading::flag(json["pause"]), Remove::none};
  // An unrecognised word leaves removal off, so the page never offers one it cannot name.
  if (const auto remove = json["remove"].string()) {
    actions.remove = fromRawValue<Remove>(*remove).value_or(Remove::none);
  }
  return actions;
}

RowMember::RowMember(std::string ref, std::optional<std::string> deviceID, RowKind kind)
    : ref(std::move(ref)), deviceID(std::move(deviceID)), kind(kind) {
  // Checks the member through this->, because the parameter of the same name has already been
  // moved from.
  VELTO_PRE(!this->ref.empty(), "a member has a ref");
}

bool RowMember::signsOut() const {
  return deviceID.has_value() && (kind == RowKind::computer || kind == RowKind::phone);
}

std::optional<AgentsRow> AgentsRow::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto ref = reading::word(json["ref"], 200);
  auto name = reading::trimmedText(json["name"], 200);
  if (!ref || !name) return std::nullopt;

  AgentsRow row;
  row.ref = std::move(*ref);
  row.agentID = reading::word(json["agentId"], 200);
  row.grantIDs = reading::records(json["grantIds"], kGrantIDs, [](const JSONValue& element) {
    return reading::word(element, 200);
  });
  row.deviceID = reading::word(json["deviceId"], 200);
  row.kind = readRowKind(json["kind"]);
  row.section = reading::trimmedText(json["section"], 40).value_or(std::string(noSection));
  // Set before the next two lines, which fall back in a chain: with only the name "Mail" sent,
  // about becomes "Mail" and then line does too.
  row.name = std::move(*name);
  row.about = reading::trimmedText(json["about"], 200).value_or(row.name);
  row.line = reading::trimmedText(json["line"], 500).value_or(row.about);
  row.status = StatusWords::read(json["status"]);
  row.fix = AgentsRowFix::read(json["fix"]);
  row.computer = RowComputer::read(json["computer"]);
  row.lastUse = LastUse::read(json["lastUse"]);
  row.reach = RowReach::read(json["reach"]);
  row.paused = reading::flag(json["paused"]);
  row.path = trimmedSitePath(json["path"], 300).value_or(std::string(defaultPath));
  row.actions = RowActions::read(json["actions"]);
  const auto count = json["count"].intValue();
  // Missing, zero, negative and 1 all give 1; 7 stays 7.
  row.count = count && *count > 1 ? *count : 1;
  // Members keep the server's order, and two entries with the same ref both stay.
  for (const JSONValue& element : JSONValue::readItems(json["members"], kMembers)) {
    if (element.object() == nullptr) continue;
    auto memberRef = reading::word(element["ref"], 200);
    if (!memberRef) continue;
    row.members.emplace_back(std::move(*memberRef), reading::word(element["deviceId"], 200),
                             readRowKind(element["kind"]));
  }
  // Needs ref, deviceID and kind to be set already, and is what makes the postcondition below hold
  // for an empty or unusable list.
  if (row.members.empty()) row.members.emplace_back(row.ref, row.deviceID, row.kind);
  if (const auto face = json["face"].string()) row.face = AgentMarks::emoji(*face);
  VELTO_POST(!row.members.empty(), "a row has at least itself to remove");
  return row;
}

// Ignores letter case, so two rows whose refs differ only in case are unequal yet both answer to
// either ref.
bool AgentsRow::answers(std::string_view given) const {
  const std::string wanted = text::lowercased(given);
  const auto same = [&](std::string_view candidate) {
    return text::lowercased(candidate) == wanted;
  };
  if (same(ref)) return true;
  if (agentID && same(*agentID)) return true;
  if (deviceID && same(*deviceID)) return true;
  for (const std::string& grant : grantIDs) {
    if (same(grant)) return true;
  }
  for (const RowMember& member : members) {
    if (same(member.ref)) return true;
  }
  return false;
}

bool AgentsRow::isDevice(std::optional<std::string_view> given) const {
  if (!given) return false;
  const std::string wanted = text::lowercased(*given);
  if (deviceID && text::lowercased(*deviceID) == wanted) return true;
  // A row can stand for several devices, so a member's id counts even when the row has none of its
  // own.
  for (const RowMember& member : members) {
    if (member.deviceID && text::lowercased(*member.deviceID) == wanted) return true;
  }
  return false;
}

std::optional<std::string> AgentsRow::grantTarget() const {
  if (agentID) return agentID;
  // The first in the server's order that read as an id.
  if (!grantIDs.empty()) return grantIDs.front();
  return std::nullopt;
}

}  // namespace velto
