// AgentList: the answer of the fleet list: the person's agents, whether they are all
// paused, the connect addresses and the agents page.
//
// Not the operation that asks for it (AgentsAPI::list).
#ifndef VELTO_CLIENT_AGENTS_AGENT_LIST_H_
#define VELTO_CLIENT_AGENTS_AGENT_LIST_H_

#include <optional>
#include <vector>

#include "client/agents/agent_connect_addresses.h"
#include "client/agents/agent_summary.h"
#include "client/agents/agents_overview.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The fleet list. A value; equality member by member.
struct AgentList {
  std::vector<AgentSummary> agents;
  // The raw state of the pause of all agents, as sent.
  std::optional<JSONValue> pausedAll;
  std::optional<AgentConnectAddresses> connect;
  std::optional<AgentsOverview> overview;

  // The most agents read from one answer.
  static constexpr std::size_t maxAgents = 1000;

  friend bool operator==(const AgentList&, const AgentList&) = default;
};

// Decodes "agents" (required; its first maxAgents elements, each an AgentSummary that must
// decode), "pausedAll" as sent, "connect" through AgentConnectAddresses::read and "overview"
// through AgentsOverview::read (none when missing or unreadable). Never encoded.
template <>
struct StoredCoding<AgentList> {
  static AgentList decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_LIST_H_
