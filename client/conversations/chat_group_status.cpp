#include "client/conversations/chat_group_status.h"

#include <algorithm>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/id_checks.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::stringOf;

std::optional<ChatGroupStatus::Contribution> ChatGroupStatus::Contribution::read(
    JSONValueRef value) {
  const auto* object = value.object();
  if (object == nullptr || object->empty()) return std::nullopt;

  const auto id = firstPresent(value, "agent_id", "agentId").string();
  if (!id || !isUUIDString(*id)) return std::nullopt;

  const auto state = value["state"].string();
  if (!state || std::find(states.begin(), states.end(), *state) == states.end()) {
    return std::nullopt;
  }

  Contribution contribution;
  contribution.id = std::string(*id);
  contribution.name = stringOf(value["name"]).value_or(contribution.id);
  contribution.state = std::string(*state);
  contribution.selectedText = stringOf(firstPresent(value, "selected_text", "selectedText"));
  return contribution;
}

}  // namespace velto
