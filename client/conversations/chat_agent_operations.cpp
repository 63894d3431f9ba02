// The operations of ChatAPI on the agents of a conversation, and the procedure that brings
// an agent into a conversation or a space and takes it out.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/conversations/internal/agent_change_call.h"
#include "client/core/stored_form.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kParticipants = "velto_conversation_participants";
constexpr std::string_view kAdd = "velto_conversation_agent_add";
constexpr std::string_view kRemove = "velto_conversation_agent_remove";

struct ParticipantsInput {
  std::string conversationId;
};
VELTO_STORED_FIELDS(ParticipantsInput, conversationId)

struct AgentInput {
  // changeAgent fills exactly one of conversationId and spaceId, according to the kind of place.
  std::optional<std::string> conversationId;
  std::optional<std::string> spaceId;
  std::string agent;
  std::optional<std::string> owner;
};
VELTO_STORED_FIELDS(AgentInput, conversationId, spaceId, agent, owner)

}  // namespace

namespace conversations_internal {

// Checks every argument before the tool call, so a refused change sends nothing. The place decides
// which id is filled in and whether an owner may be named; bringIn then selects the tool and the
// answer field together.
ChatAgentChange changeAgent(const ToolClient& tools, const ChatAgentRef& agent,
                            const ChatAgentPlace& place, std::optional<std::string_view> owner,
                            bool bringIn) {
  if (!VELTO_PRE(ChatAgentRef::isValid(agent.agentID, agent.sessionID),
                 "the Velto, one agent or one session")) {
    throw UnexpectedFailure();
  }
  AgentInput input{std::nullopt, std::nullopt, agent.wire(), std::nullopt};
  if (place.kind == ChatAgentPlace::Kind::space) {
    if (!VELTO_PRE(SpacesAPI::isID(place.id), "a space is named by its id")) {
      throw UnexpectedFailure();
    }
    // A reference with neither an agent id nor a session id means the Velto itself.
    const bool velto = !agent.agentID && !agent.sessionID;
    // Without an owner this passes at once. With one, bringing in fails, and so does a removal
    // whose owner is not a valid id or whose target is the Velto. The owner is dereferenced only
    // after the first test has shown that it is present.
    if (!VELTO_PRE(!owner || (!bringIn && SpacesAPI::isID(*owner) && !velto),
                   "an owner is named only to take their agent out, never their Velto")) {
      throw UnexpectedFailure();
    }
    input.spaceId = place.id;
    if (owner) input.owner = std::string(*owner);
  } else {
    if (!VELTO_PRE(ChatAPI::isConversationID(place.id), "a conversation is named by its id")) {
      throw UnexpectedFailure();
    }
    if (!VELTO_PRE(!owner, "someone else's agent is taken out only of a space")) {
      throw UnexpectedFailure();
    }
    input.conversationId = place.id;
  }
  const std::string_view tool = bringIn ? kAdd : kRemove;
  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(tool)), input, kTimeout);
  // The field must match the tool called above: "added" for kAdd, "removed" for kRemove.
  const std::optional<bool> changed = answer[bringIn ? "added" : "removed"].boolValue();
  // This tests whether the flag is present, not its value: false is a valid answer and is passed
  // on in the result, while a missing or non-boolean flag throws.
  if (!changed) throw VeltoError::unreadable(tool);
  ChatRoster roster = ChatRoster::read(answer, tool);
  return ChatAgentChange(*changed, JSONValue::readText(answer["agent"]["name"]),
                         std::move(roster));
}

}  // namespace conversations_internal

ChatRoster ChatAPI::participants(std::string_view conversationID) const {
  if (!VELTO_PRE(isConversationID(conversationID), "a conversation is named by its id")) {
    throw UnexpectedFailure();
  }
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kParticipants)), ParticipantsInput{std::string(conversationID)},
      kTimeout);
  ChatRoster roster = ChatRoster::read(answer, kParticipants);
  // insert reports false for a userId already seen, so two entries for one person clear the flag.
  // The roster is then refused as a whole, not returned with the repeat taken out.
  std::set<std::string> people;
  bool once = true;
  for (const ChatParticipant& person : roster.participants) {
    if (!people.insert(person.userId).second) once = false;
  }
  if (!VELTO_POST(once, "each person once")) throw UnexpectedFailure();
  return roster;
}

// Adding and removing share changeAgent and differ only in the last argument. Both pass no owner,
// so its owner rules are met for either kind of place.
ChatAgentChange ChatAPI::addAgent(const ChatAgentRef& agent, const ChatAgentPlace& place) const {
  return conversations_internal::changeAgent(tools, agent, place, std::nullopt, true);
}

ChatAgentChange ChatAPI::removeAgent(const ChatAgentRef& agent,
                                     const ChatAgentPlace& place) const {
  return conversations_internal::changeAgent(tools, agent, place, std::nullopt, false);
}

}  // namespace velto
