// Connecting outside agents and deciding their requests to connect: AgentsAPI::connect and
// allow. The codes these carry never reach a failure's words (see AgentConnection).
#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_connect.h"
#include "client/core/secret_echo.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// Both calls state their preconditions first, then send the encoded request through one tool and
// check that the answer fits what was asked. An answer that doesn't fit is thrown as unreadable
// with just the tool's name, and by then the server may already have acted.
constexpr double kTimeout = 30;
constexpr std::string_view kConnectTool = "velto_agent_connect";
constexpr std::string_view kAllowTool = "velto_agent_allow";

}  // namespace

AgentConnection AgentsAPI::connect(const AgentConnectRequest& request) const {
  VELTO_REQUIRE(request.isValid(), "a named agent, and the keys it is given");
  AgentConnection connection =
      tools.call<AgentConnection>(Tool(std::string(kConnectTool)), request.encoded(), kTimeout);
  const bool named = !connection.code.empty() && !connection.agent.id.empty();
  if (!named) throw VeltoError::unreadable(kConnectTool);
  return connection;
}

AgentAllowed AgentsAPI::allow(const AgentAllowDecision& decision) const {
  VELTO_REQUIRE(decision.isValid(), "a named request, and the code when it is allowed");
  std::vector<std::string> secrets;
  // The code is optional: when it is absent or empty the list stays empty, and withoutSecretEcho
  // is given no secret.
  if (decision.code && !decision.code->empty()) secrets.push_back(*decision.code);
  AgentAllowed allowed = withoutSecretEcho(secrets, [&] {
    return tools.call<AgentAllowed>(Tool(std::string(kAllowTool)), decision.encoded(), kTimeout);
  });
  // Letter case is ignored, so an answer about AB12 fits a decision on ab12, while one about
  // another registration is thrown.
  const bool same = text::lowercased(allowed.registration.id) == text::lowercased(decision.registrationID);
  if (!same) throw VeltoError::unreadable(kAllowTool);
  return allowed;
}

}  // namespace velto
