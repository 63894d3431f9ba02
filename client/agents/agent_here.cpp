/*
 * Reads agents and their standing places from server JSON. A record that lacks a required text
 * gives none, while other members fall back to a derived value or stay absent. Both readers take
 * the path from the JSON when it is usable and otherwise build it from the agent's id.
 */
#include "client/agents/agent_here.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/url_encoding.h"
#include "contract/check.h"

namespace velto {
namespace {

// Limits the elements read, before the loop drops those it cannot use.
constexpr std::int64_t kSpaces = 200;

// The page of an agent named by an id the server sent: "/agents/" and the id as one path
// segment ("a/b" gives "/agents/a%2Fb").
std::string agentPath(std::string_view agentID) {
  return "/agents/" + percentEncodePathSegment(agentID);
}

// Spaces named "Design" and "Ops" give "In Design, Ops".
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
  auto agentID = reading::word(json["agentId"], 200);
  auto name = reading::trimmedText(json["name"], 200);
  if (!agentID || !name) return std::nullopt;
  AgentHere agent;
  // Falls back to the name, so this must run before name is moved out below.
  agent.what = reading::trimmedText(json["what"], 200).value_or(*name);
  for (const JSONValue& element : JSONValue::readItems(json["spaces"], kSpaces)) {
    if (element.object() == nullptr) continue;
    auto spaceID = reading::trimmedText(element["spaceId"], 200);
    auto spaceName = reading::trimmedText(element["name"], 200);
    // A space without an id or a name is skipped and the agent is still read; a missing levelName
    // is accepted.
    if (!spaceID || !spaceName) continue;
    agent.spaces.push_back(Space{std::move(*spaceID), std::move(*spaceName),
                                 reading::trimmedText(element["levelName"], 40)});
  }
  auto line = reading::trimmedText(json["line"], 400);
  // The fallback is built from agent.spaces, so the loop above has to finish first.
  agent.line = line ? std::move(*line) : lineOfSpaces(agent.spaces);
  auto path = agents_internal::trimmedSitePath(json["path"], 400);
  // Reads agentID, which is why the id is moved into the agent only afterwards.
  agent.path = path ? std::move(*path) : agentPath(*agentID);
  agent.agentID = std::move(*agentID);
  agent.name = std::move(*name);
  VELTO_POST(!agent.agentID.empty() && !agent.name.empty() && !agent.line.empty(),
             "a named agent with its line");
  return agent;
}

std::optional<StandingHere> StandingHere::read(JSONValueRef json) {
  auto agentID = reading::word(json["agentId"], 200);
  auto name = reading::trimmedText(json["name"], 200);
  auto where = reading::trimmedText(json["where"], 300);
  if (!agentID || !name || !where) return std::nullopt;
  auto path = agents_internal::trimmedSitePath(json["path"], 400);
  // Resolved before the return because a braced list is evaluated left to right: inside it,
  // agentPath would see an id that had already been moved from.
  std::string resolvedPath = path ? std::move(*path) : agentPath(*agentID);
  return StandingHere{std::move(*agentID),
                      std::move(*name),
                      reading::trimmedText(json["handle"], 80),
                      std::move(*where),
                      reading::trimmedText(json["schedule"], 120),
                      std::move(resolvedPath)};
}

}  // namespace velto
