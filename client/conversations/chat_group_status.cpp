/*
 * Turns the JSON of a group answer into a checked value, or into nothing at all. The status reader
 * tests the lead, version, coverage and list first, then hands each listed item to the
 * contribution reader and keeps the results in the order sent. A required field that fails, in the
 * status or in one item, drops the whole status, so a caller never holds a partial one. Names,
 * selected texts and the primary message are lenient: a value of the wrong type there refuses
 * nothing.
 */
#include "client/conversations/chat_group_status.h"

#include <algorithm>
#include <set>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::isOneOf;

std::optional<ChatGroupStatus::Contribution> ChatGroupStatus::Contribution::read(
    JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;

  const auto id = firstPresent(value, "agent_id", "agentId").string();
  if (!id || !isUUIDString(*id)) return std::nullopt;

  const auto state = value["state"].string();
  if (!state || std::find(states.begin(), states.end(), *state) == states.end()) {
    return std::nullopt;
  }

  Contribution contribution;
  contribution.id = std::string(*id);
  // Needs `id` set above, since the id stands in for a name that is absent or not a string.
  contribution.name = reading::string(value["name"]).value_or(contribution.id);
  contribution.state = std::string(*state);
  contribution.selectedText = reading::string(firstPresent(value, "selected_text", "selectedText"));
  return contribution;
}

std::optional<ChatGroupStatus> ChatGroupStatus::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto lead = firstPresent(value, "lead_agent_id", "leadAgentId").string();
  if (!lead || !isUUIDString(*lead)) return std::nullopt;
  const auto version = JSONValue::readInt(firstPresent(value, "lead_version", "leadVersion"));
  if (!version || *version < 1) return std::nullopt;
  const auto coverage = value["coverage"].string();
  if (!coverage || !isOneOf(coverages, *coverage)) return std::nullopt;
  // A list past its bound is refused whole; one element past it is enough to tell.
  const auto items = reading::items(value["contributions"], maximumContributions + 1);
  // The array test tells a missing list, which is refused, from an empty one, which gives a status
  // with no contributions.
  if (value["contributions"].array() == nullptr ||
      items.size() > static_cast<std::size_t>(maximumContributions)) {
    return std::nullopt;
  }

  ChatGroupStatus status;
  std::set<std::string> ids;
  for (const JSONValue& item : items) {
    auto contribution = Contribution::read(item);
    // A repeated id makes insert report false and refuses the status. Ids are compared as sent,
    // without folding case.
    if (!contribution || !ids.insert(contribution->id).second) return std::nullopt;
    status.contributions.push_back(std::move(*contribution));
  }
  status.lead = std::string(*lead);
  status.version = *version;
  status.coverage = std::string(*coverage);
  status.primary = reading::string(firstPresent(value, "primary_message_id", "primaryMessageId"));
  return status;
}

}  // namespace velto
