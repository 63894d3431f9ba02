// The operations of SpacesAPI that bring an agent into a space and take it out.
#include "client/conversations/internal/agent_change_call.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

ChatAgentChange SpacesAPI::addAgent(const ChatAgentRef& agent, std::string_view spaceID) const {
  if (!VELTO_PRE(isID(spaceID), "a space is named by its id")) throw UnexpectedFailure();
  return conversations_internal::changeAgent(
      tools, agent, ChatAgentPlace::space(std::string(spaceID)), std::nullopt, true);
}

ChatAgentChange SpacesAPI::removeAgent(const ChatAgentRef& agent,
                                       std::optional<std::string_view> owner,
                                       std::string_view spaceID) const {
  if (!VELTO_PRE(isID(spaceID), "a space is named by its id")) throw UnexpectedFailure();
  const bool velto = !agent.agentID && !agent.sessionID;
  if (!VELTO_PRE(!owner || (isID(*owner) && !velto),
                 "someone else's agent, by its id and its person's; never their Velto")) {
    throw UnexpectedFailure();
  }
  return conversations_internal::changeAgent(
      tools, agent, ChatAgentPlace::space(std::string(spaceID)), owner, false);
}

}  // namespace velto
