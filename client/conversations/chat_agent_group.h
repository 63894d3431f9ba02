// ChatAgentGroup: the group of agents a message can be sent to in a space, with the agent
// that leads it; its rule and the JSON form a send carries.
//
// Not for choosing the group (the destination suggestion does that).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_AGENT_GROUP_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_AGENT_GROUP_H_

#include <cstddef>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One group; compared field by field. Stored and decoded as {"agentIds", "leadAgentId"},
// both required. A plain value.
struct ChatAgentGroup {
  std::vector<std::string> agentIds;  // in order
  std::string leadAgentId;

  static constexpr std::size_t maximumAgents = 1000;

  // 1 to 1000 ids, none twice (exact text), each a UUID in either case, and the lead among
  // them (exact text).
  [[nodiscard]] bool valid() const;
  // {"agentIds": [...], "leadAgentId": ...}.
  [[nodiscard]] JSONValue wire() const;

  friend bool operator==(const ChatAgentGroup&, const ChatAgentGroup&) = default;
};

VELTO_STORED_FIELDS(ChatAgentGroup, agentIds, leadAgentId)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_AGENT_GROUP_H_
