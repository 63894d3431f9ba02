// What an agent may read: AgentsAPI::readingChoices and setReading.
#include <utility>

#include "client/agents/agents_api.h"
#include "client/agents/agent_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// Fetches the choices for what an agent may read and saves a change to them. Both methods check
// the agent reference and then make one tool call.
constexpr double kTimeout = 30;
constexpr std::string_view kReadingTool = "velto_agent_reading";
constexpr std::string_view kAgentRule = "an agent is named by its id or @slug";

}  // namespace

AgentReadingChoices AgentsAPI::readingChoices(const std::string& of) const {
  VELTO_REQUIRE(SpacesAPI::isID(of), kAgentRule);
  // The choices come from the tool that shows an agent, and the flag asks for them to be included.
  const JSONValue answer = tools.call<JSONValue>(
      Tool("velto_agent_show"), JSONValue(JSONValue::Object{{"agent", of}, {"readingChoices", true}}), kTimeout);
  return AgentReadingChoices::read(answer);
}

AgentReading AgentsAPI::setReading(const AgentReadingChange& change) const {
  VELTO_REQUIRE(SpacesAPI::isID(change.agent), kAgentRule);
  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(kReadingTool)), change.encoded(), kTimeout);
  auto reading = AgentReading::read(answer["reading"]);
  // The saved state is taken from the answer rather than from the change, so an answer without it
  // is an error.
  if (!reading) throw VeltoError::unreadable(kReadingTool);
  return std::move(*reading);
}

}  // namespace velto
