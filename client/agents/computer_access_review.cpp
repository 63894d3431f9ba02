/*
 * Reads the two answers about an agent's access to a computer, the preview shown before a change
 * and the receipt after it, and refuses either one whole when a required part is wrong. Both must
 * name the schema and the agent the caller asked about, and both pass their access through
 * `readAccess`, so the same rules hold before and after. The receipt must also match the mutation
 * key and the change that was requested.
 */
#include "client/agents/computer_access_review.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/member_lookup.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {
namespace {

using reading::isString;

// Compared as whole strings, so an answer that names a different version of its schema is refused.
constexpr std::string_view kPreviewSchema = "velto-agent-computer-access/v1";
constexpr std::string_view kReceiptSchema = "velto-agent-computer-access-receipt/v1";

// Whether `value` is a string equal to `expected` in any letter case.
bool echoes(JSONValueRef value, std::string_view expected) {
  const auto text = value.string();
  return text && text::lowercased(*text) == text::lowercased(expected);
}

bool isHarness(std::string_view name) { return name == "claude" || name == "codex"; }

std::optional<AgentAccessComputer> computerOf(JSONValueRef value) {
  if (!value.object()) return std::nullopt;
  auto deviceID = reading::lowercasedUUIDAsSent(value["deviceId"]);
  auto name = reading::stringOfLength(value["name"], 1, 240);
  // One element past the two harnesses is enough to tell a longer list.
  const auto harnesses = reading::items(value["harnesses"], 3);
  if (!deviceID || !name || harnesses.empty() || harnesses.size() > 2) return std::nullopt;
  AgentAccessComputer computer{std::move(*deviceID), std::move(*name), {}, {}};
  for (const JSONValue& element : harnesses) {
    const auto harness = element.string();
    if (!harness || !isHarness(*harness)) return std::nullopt;
    // Reviews are looked up by harness name. A listed harness without both its review and its
    // words refuses the computer, so each name in `harnesses` has an entry in `reviews`.
    const JSONValueRef review = value["reviews"][*harness];
    auto text = reading::stringOfLength(review["review"], 1, 7000);
    auto words = reading::stringOfLength(review["words"], 1, 4000);
    if (!text || !words) return std::nullopt;
    // The insertion fails when the name is already there, so a list such as "claude", "claude" is
    // refused although its length is allowed.
    if (!computer.reviews.emplace(std::string(*harness), AgentAccessReview{std::move(*text), std::move(*words)}).second) {
      return std::nullopt;
    }
    computer.harnesses.emplace_back(*harness);
  }
  return computer;
}

}  // namespace

std::optional<AgentComputerAccess> AgentAccessPreview::readAccess(JSONValueRef value) {
  auto access = AgentComputerAccess::read(value);
  if (!access) return std::nullopt;
  // Without full access the "full" member has to be null; anything else there contradicts the
  // access just read and refuses it.
  if (!access->full) {
    if (!value["full"].isNull()) return std::nullopt;
    return access;
  }
  if (!value["full"] || !reading::uuidAsSent(value["deviceId"])) return std::nullopt;
  const auto lasts = value["lasts"].string();
  const JSONValueRef endsAt = value["endsAt"];
  // The duration and the end must agree: "until_off" goes with a null "endsAt", and "week" with
  // one that reads as a time. "week" with a null end, or a different word for the duration, is
  // refused.
  const bool untilOff = lasts == std::optional<std::string_view>("until_off") && endsAt.isNull();
  const bool week = lasts == std::optional<std::string_view>("week") && reading::time(endsAt).has_value();
  if (!untilOff && !week) return std::nullopt;
  return access;
}

std::optional<AgentAccessPreview> AgentAccessPreview::read(JSONValueRef value, std::string_view agent) {
  if (!isString(value["schema"], kPreviewSchema)) return std::nullopt;
  if (!echoes(value["agent"]["id"], agent)) return std::nullopt;
  auto name = reading::stringOfLength(value["agent"]["name"], 1, 160);
  const auto revision = reading::whole(value["revision"]);
  auto access = readAccess(value["access"]);
  auto restrictedReview = reading::stringOfLength(value["restrictedReview"], 1, 7000);
  // Tested apart from the reading of the elements, so that a missing list is not taken for an
  // empty one. An empty array is accepted and gives a preview without computers.
  const bool listsComputers = value["computers"].array() != nullptr;
  if (!name || !revision || !access || !restrictedReview || !listsComputers) return std::nullopt;
  AgentAccessPreview preview;
  preview.agentID = text::lowercased(agent);
  preview.name = std::move(*name);
  preview.revision = *revision;
  preview.access = std::move(*access);
  preview.restrictedReview = std::move(*restrictedReview);
  std::set<std::string> devices;
  for (const JSONValue& element : reading::items(value["computers"])) {
    auto computer = computerOf(element);
    // One computer that does not read, or a device ID seen before, refuses the whole preview
    // instead of being left out of the list.
    if (!computer || !devices.insert(computer->deviceID).second) return std::nullopt;
    preview.computers.push_back(std::move(*computer));
  }
  // The machine is optional only while it is not a string. A string that does not read as a UUID
  // refuses the preview.
  if (value["machine"].string()) {
    preview.machine = reading::lowercasedUUIDAsSent(value["machine"]);
    if (!preview.machine) return std::nullopt;
  }
  return preview;
}

std::optional<AgentAccessReceipt> AgentAccessReceipt::read(JSONValueRef value, std::string_view agent,
                                                           std::string_view mutationKey,
                                                           const ComputerAccessChange& change) {
  if (!isString(value["schema"], kReceiptSchema)) return std::nullopt;
  if (!echoes(value["agentId"], agent) || !echoes(value["mutationKey"], mutationKey)) return std::nullopt;
  const auto revision = reading::whole(value["revision"]);
  auto access = AgentAccessPreview::readAccess(value["access"]);
  // The receipt must show the state that was asked for: a change to full access answered with
  // restricted access is refused, and so is the reverse.
  if (!revision || !access || access->full != change.full) return std::nullopt;
  // Computer, harness and duration are compared only when full access was requested. The
  // computer's ID matches in any letter case; the other two must be equal as they stand.
  if (change.full && (text::lowercased(access->deviceID.value_or("")) != text::lowercased(change.computer) ||
                      access->harness != change.harness || access->lasts != change.lasts)) {
    return std::nullopt;
  }
  // Lower-cased as in the preview, so the agent IDs of the two can be compared directly.
  return AgentAccessReceipt{text::lowercased(agent), *revision, std::move(*access)};
}

}  // namespace velto
