// Outside agent systems: AgentsAPI::systems, chooseSystemAgents, setSystemAside,
// addSystemServer and connectSystemAgent. The api key a person gives for a gateway goes only
// into the request body and never into a failure's words.
#include <algorithm>
#include <string>
#include <vector>

#include "client/agents/agent_system_words.h"
#include "client/agents/agents_api.h"
#include "client/agents/agent_systems.h"
#include "client/core/secret_echo.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
// Three times the usual limit, used only when systems() asks for a look.
constexpr double kLookTimeout = 90;
constexpr std::string_view kReadTool = "velto_agent_systems";
constexpr std::string_view kSetTool = "velto_agent_system_set";
constexpr std::string_view kConnectTool = "velto_agent_system_connect";
constexpr std::string_view kServerRoute = "/api/v1/agent-systems/server";
// Stands where a tool name would in the error, because adding a server posts to a route and calls
// no tool.
constexpr std::string_view kServerAnswer = "adding the server";

// Whether `url` is an http or https address with a host (scheme in any letter case). A
// control character or a space makes the URL reader refuse it.
bool isGatewayAddress(std::string_view url) {
  return linkParts(url, links::webAnyCase).has_value();
}

}  // namespace

AgentSystemsRead AgentsAPI::systems(bool look) const {
  JSONValue answer;
  try {
    // The two branches differ in input and in time limit: a look sends {"look": true} and waits up
    // to kLookTimeout, a plain read sends no input.
    answer = look ? tools.call<JSONValue>(Tool(std::string(kReadTool)), JSONValue(JSONValue::Object{{"look", true}}),
                                          kLookTimeout)
                  : tools.call<JSONValue>(Tool(std::string(kReadTool)), NoInput{}, kTimeout);
  } catch (const VeltoError& error) {
    // A server that does not know the tool is treated as having no systems, so the caller gets an
    // empty result. Every other failure is rethrown unchanged and must not be folded into this
    // case, or an outage would look like an empty list.
    if (error.code == VeltoError::Code::unknownTool) return AgentSystemsRead::empty();
    throw;
  }
  auto read = AgentSystemsRead::read(answer);
  if (!read) throw VeltoError::unreadable(kReadTool);
  VELTO_ENSURE(read->keys.size() <= 100, "each key read");
  return std::move(*read);
}

SystemKey AgentsAPI::chooseSystemAgents(const std::string& keyID, const std::vector<SystemAgentChoice>& choices) const {
  // An empty list of choices is allowed and is sent as an empty "agents" array.
  VELTO_REQUIRE(!keyID.empty() && choices.size() <= 32, "a key and at most 32 choices");
  VELTO_REQUIRE(std::all_of(choices.begin(), choices.end(),
                            [](const SystemAgentChoice& choice) {
                              return text::hasCharacterCount(choice.name, 1, 64);
                            }),
                "each agent by its name");
  // untilFits() is asked of each choice before anything is encoded, so one unfit choice stops the
  // whole request and none of the others is sent.
  VELTO_REQUIRE(std::all_of(choices.begin(), choices.end(),
                            [](const SystemAgentChoice& choice) { return choice.untilFits(); }),
                "how long, only for Full computer");
  JSONValue::Array agents;
  for (const SystemAgentChoice& choice : choices) agents.push_back(choice.encoded());
  const JSONValue input = JSONValue::Object{{"keyId", keyID}, {"agents", std::move(agents)}};
  const auto answer = tools.call<JSONValue>(Tool(std::string(kSetTool)), input, kTimeout);
  auto key = SystemKey::read(answer["key"]);
  // The answer must describe the key that was asked about, letter for letter; unlike run ids, key
  // ids are not lower-cased first.
  if (!key || key->keyID != keyID) throw VeltoError::unreadable(kSetTool);
  return std::move(*key);
}

void AgentsAPI::setSystemAside(const std::string& keyID) const {
  VELTO_REQUIRE(!keyID.empty(), "a key");
  const JSONValue input = JSONValue::Object{{"keyId", keyID}, {"remove", true}};
  const auto answer = tools.call<JSONValue>(Tool(std::string(kSetTool)), input, kTimeout);
  // Only an explicit true counts. A missing "removed" and a false one both throw, so a normal
  // return means the server confirmed the removal.
  if (answer["removed"].boolValue() != std::optional<bool>(true)) throw VeltoError::unreadable(kSetTool);
}

SystemServerAnswer AgentsAPI::addSystemServer(const std::string& system, const std::string& url,
                                              const std::string& apiKey, const std::string& agent) const {
  VELTO_REQUIRE(system == "hermes" || system == "openclaw", "a system Velto reaches");
  // The lengths are checked before the address is parsed. Breaking them is a caller's error,
  // caught by the precondition.
  VELTO_REQUIRE(text::hasCharacterCount(url, 1, 500) && text::hasCharacterCount(apiKey, 1, 600) &&
                    text::hasCharacterCount(agent, 1, 64),
                "an address, a key and a profile the route takes");
  // A badly formed address is something a person may type, so it is reported as invalid input with
  // words to show, not as a broken precondition.
  if (!isGatewayAddress(url)) throw VeltoError::invalidInput(std::string(systemAddressRefused));
  const JSONValue::Object body{
      {"system", system}, {"url", url}, {"apiKey", apiKey}, {"agent", agent}, {"approvals", true}};
  // The post runs inside withoutSecretEcho, which is given the key, so a failure passes through it
  // before reaching the caller. Moving the post outside would let the failure skip that step.
  const auto answer =
      withoutSecretEcho({apiKey}, [&] { return tools.ownerPost<JSONValue>(kServerRoute, body); });
  // The server may answer with an approval to wait for or with the finished key. The approval is
  // tried first; if it is absent or cannot be read, the key is tried, and only when both fail does
  // the call throw.
  if (answer["approval"].object()) {
    if (auto approval = SystemApproval::read(answer["approval"])) return SystemServerAnswer{std::move(*approval)};
  }
  if (auto key = SystemKey::read(answer["key"])) return SystemServerAnswer{std::move(*key)};
  throw VeltoError::unreadable(kServerAnswer);
}

SystemConnectCode AgentsAPI::connectSystemAgent(const SystemKey& key, const SystemAgent& agent) const {
  // Agents are matched by name alone, so `agent` may be a separate copy and need not be an element
  // of `key.agents`.
  const bool ofKey = std::any_of(key.agents.begin(), key.agents.end(),
                                 [&](const SystemAgent& each) { return each.name == agent.name; });
  VELTO_REQUIRE(agent.connects() && ofKey, "an agent of the key that reaches its Velto from a server");
  VELTO_REQUIRE(AgentSystemWords::isSegment(key.keyID) && AgentSystemWords::isSegment(agent.name),
                "a key and an agent a path holds");
  const JSONValue input = JSONValue::Object{{"keyId", key.keyID}, {"agent", agent.name}};
  const auto answer = tools.call<JSONValue>(Tool(std::string(kConnectTool)), input, kTimeout);
  // The agent's shown name goes into the reading and into the error text, while the request above
  // uses its plain `name`.
  auto code = SystemConnectCode::read(answer, agent.shownName);
  if (!code) throw VeltoError::unreadable("connecting " + agent.shownName + " to your Velto");
  // A code that reads but has no steps would leave the person nothing to paste, so it is not
  // passed on.
  VELTO_ENSURE(!code->steps.empty(), "the steps to paste");
  return std::move(*code);
}

}  // namespace velto
