// Making and revoking agents: AgentsAPI::create, conversation and revoke.
#include <utility>

#include "client/agents/agents_api.h"
#include "client/agents/agent_revoked.h"
#include "client/agents/new_standing_agent.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// Each operation checks its argument, sends it as JSON through the shared call helper, and gives
// the answer to the result type's own read. When read yields nothing, the operation throws
// unreadable for its tool. That throw comes after the server has answered, so it doesn't prove
// that no agent was made or revoked.
constexpr double kTimeout = 30;
constexpr std::string_view kCreateTool = "velto_agent_create";
constexpr std::string_view kConversationTool = "velto_agent_conversation";
constexpr std::string_view kRevokeTool = "velto_agent_revoke";

JSONValue call(const ToolClient& tools, std::string_view tool, JSONValue input) {
  return tools.call<JSONValue>(Tool(std::string(tool)), input, kTimeout);
}

}  // namespace

AgentCreated AgentsAPI::create(const NewStandingAgent& agent) const {
  VELTO_REQUIRE(agent.keepsItsRules(), "a standing agent as it may be made");
  auto created = AgentCreated::read(call(tools, kCreateTool, agent.encoded()));
  if (!created) throw VeltoError::unreadable(kCreateTool);
  const auto slug = created->slug();
  // The new agent must carry the slug that was asked for. Only the answer's slug is lowercased, so
  // agent.slug has to be lower case already: an answer of Scout matches scout, but a request for
  // Scout would match no answer.
  if (!slug || text::lowercased(*slug) != agent.slug) throw VeltoError::unreadable(kCreateTool);
  return std::move(*created);
}

AgentConversation AgentsAPI::conversation(const std::string& of) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  auto conversation = AgentConversation::read(call(tools, kConversationTool, JSONValue::Object{{"agent", of}}));
  if (!conversation) throw VeltoError::unreadable(kConversationTool);
  return std::move(*conversation);
}

AgentRevoked AgentsAPI::revoke(const AgentsRevokeRequest& request) const {
  const auto& agent = request.agent;
  const auto& why = request.why;
  const auto& revokeCaps = request.revokeCaps;
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id, its grant's or its @slug");
  VELTO_REQUIRE(!why || text::hasCharacterCount(*why, 1, 2000), "a reason of at most 2000 characters");
  JSONValue::Object input{{"agent", agent}};
  if (why) input.insertOrAssign("why", *why);
  // Left out unless set, so the input never carries a false.
  if (revokeCaps) input.insertOrAssign("revokeCaps", true);
  auto revoked = AgentRevoked::read(call(tools, kRevokeTool, std::move(input)));
  if (!revoked) throw VeltoError::unreadable(kRevokeTool);
  return std::move(*revoked);
}

}  // namespace velto
