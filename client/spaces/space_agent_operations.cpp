// The operations of SpacesAPI on the agents of a space: pausing and resuming them all, and
// bringing one agent in or taking it out.
#include <utility>

#include "client/conversations/internal/agent_change_call.h"
#include "client/core/answer_reading.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_reach.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// Pauses (`paused` true) or resumes the agents of `spaceID` and checks the answer is about
// that space and in that state.
SpaceAgentsPause setAgentsPaused(const ToolClient& tools, const std::string& spaceID, bool paused) {
  VELTO_REQUIRE(SpacesAPI::isID(spaceID), "a space is named by its id");
  const std::string_view tool = paused ? "velto_space_pause" : "velto_space_resume";
  const auto answer = tools.call<JSONValue>(Tool(std::string(tool)),
                                            JSONValue(JSONValue::Object{{"spaceId", spaceID}}),
                                            spaces_internal::kTimeout);
  // The server may write the id in another letter case; the result keeps the caller's.
  const auto answered = JSONValue::readText(answer["spaceId"]).value_or(spaceID);
  if (text::lowercased(answered) != text::lowercased(spaceID)) {
    throw reading::refuse(tool, "spaceId", "the space's agents are as asked");
  }
  const auto isPaused = answer["paused"].boolValue();
  if (isPaused != paused) throw VeltoError::unreadable(tool);
  SpaceAgentsPause result = SpaceAgentsPause::make(
      spaceID, paused, paused ? reading::time(answer["pausedAt"]) : std::nullopt);
  VELTO_ENSURE(result.spaceID == spaceID, "the space's agents are as asked");
  return result;
}

}  // namespace

SpaceAgentsPause SpacesAPI::pauseAgents(const std::string& spaceID) const {
  return setAgentsPaused(tools, spaceID, true);
}

SpaceAgentsPause SpacesAPI::resumeAgents(const std::string& spaceID) const {
  return setAgentsPaused(tools, spaceID, false);
}

ChatAgentChange SpacesAPI::addAgent(const ChatAgentRef& agent, std::string_view spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  return conversations_internal::changeAgent(
      tools, agent, ChatAgentPlace::space(std::string(spaceID)), std::nullopt, true);
}

ChatAgentChange SpacesAPI::removeAgent(const ChatAgentRef& agent,
                                       std::optional<std::string_view> owner,
                                       std::string_view spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const bool velto = !agent.agentID && !agent.sessionID;
  VELTO_REQUIRE(!owner || (isID(*owner) && !velto),
                "someone else's agent, by its id and its person's; never their Velto");
  return conversations_internal::changeAgent(
      tools, agent, ChatAgentPlace::space(std::string(spaceID)), owner, false);
}

}  // namespace velto
