/*
 * Builds an owner behind two checks and answers questions about an owner list with copies, so a
 * caller can change a result without touching the list.
 */
#include "client/agents/agent_owner.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

AgentOwner AgentOwner::make(std::string id, std::string name, bool personal, bool admin) {
  VELTO_PRE(reading::hasCharacters(id, 1, 64), "an org is named by its id");
  VELTO_PRE(!name.empty(), "an org has a name");
  return AgentOwner{std::move(id), std::move(name), personal, admin};
}

std::optional<AgentOwner> AgentOwners::personal() const {
  const auto found = std::find_if(owners.begin(), owners.end(), [](const AgentOwner& owner) { return owner.personal; });
  if (found == owners.end()) return std::nullopt;
  return *found;
}

std::vector<AgentOwner> AgentOwners::companies() const {
  std::vector<AgentOwner> companies;
  std::copy_if(owners.begin(), owners.end(), std::back_inserter(companies),
               [](const AgentOwner& owner) { return !owner.personal; });
  // Stable, so read order survives within both groups: member A, admin B, member C, admin D come
  // out as B, D, A, C.
  std::stable_partition(companies.begin(), companies.end(), [](const AgentOwner& owner) { return owner.admin; });
  return companies;
}

}  // namespace velto
