/*
 * Checks a group with one set of views into agentIds, which both catches repeats and finds the
 * lead, so the lead needs no UUID check of its own.
 */
#include "client/conversations/chat_agent_group.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "client/core/id_checks.h"

namespace velto {

bool ChatAgentGroup::valid() const {
  if (agentIds.empty() || agentIds.size() > maximumAgents) return false;
  std::set<std::string_view> seen;
  for (const std::string& id : agentIds) {
    if (!isUUIDString(id) || !seen.insert(id).second) return false;
  }
  return seen.contains(leadAgentId);
}

JSONValue ChatAgentGroup::wire() const { return StoredForm::encode(*this); }

}  // namespace velto
