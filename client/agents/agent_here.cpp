#include "client/agents/agent_here.h"

#include <utility>

#include "client/agents/internal/page_json.h"
#include "contract/check.h"

namespace velto {

using agents_internal::pageID;
using agents_internal::pageText;
using agents_internal::pathTo;
using agents_internal::sitePathText;

namespace {

constexpr std::int64_t kSpaces = 200;
constexpr std::string_view kAgentPathPrefix = "/agents/";

std::string lineOfSpaces(const std::vector<AgentHere::Space>& spaces) {
  if (spaces.empty()) return std::string(AgentHere::inNoSpace);
  std::string line = "In ";
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    if (i > 0) line += ", ";
    line += spaces[i].name;
  }
  return line;
}

}  // namespace

std::optional<AgentHere> AgentHere::read(JSONValueRef json) {
  auto agentID = pageID(json["agentId"]);
  auto name = pageText(json["name"], 200);
  if (!agentID || !name) return std::nullopt;
  AgentHere agent;
  agent.what = pageText(json["what"], 200).value_or(*name);
  for (const JSONValue& element : JSONValue::readItems(json["spaces"], kSpaces)) {
    if (element.object() == nullptr) continue;
    auto spaceID = pageText(element["spaceId"], 200);
    auto spaceName = pageText(element["name"], 200);
    if (!spaceID || !spaceName) continue;
    agent.spaces.push_back(
        Space{std::move(*spaceID), std::move(*spaceName), pageText(element["levelName"], 40)});
  }
  auto line = pageText(json["line"], 400);
  agent.line = line ? std::move(*line) : lineOfSpaces(agent.spaces);
  auto path = sitePathText(json["path"], 400);
  agent.path = path ? std::move(*path) : pathTo(kAgentPathPrefix, *agentID);
  agent.agentID = std::move(*agentID);
  agent.name = std::move(*name);
  VELTO_POST(!agent.agentID.empty() && !agent.name.empty() && !agent.line.empty(),
             "a named agent with its line");
  return agent;
}

std::optional<StandingHere> StandingHere::read(JSONValueRef json) {
  auto agentID = pageID(json["agentId"]);
  auto name = pageText(json["name"], 200);
  auto where = pageText(json["where"], 300);
  if (!agentID || !name || !where) return std::nullopt;
  auto path = sitePathText(json["path"], 400);
  std::string resolvedPath = path ? std::move(*path) : pathTo(kAgentPathPrefix, *agentID);
  return StandingHere{std::move(*agentID), std::move(*name), pageText(json["handle"], 80),
                      std::move(*where), pageText(json["schedule"], 120),
                      std::move(resolvedPath)};
}

}  // namespace velto
