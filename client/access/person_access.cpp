/*
 * Turns JSON into what two people may ask of each other's agents, with a different answer to bad
 * input at each depth. PersonAccess::read needs both directions, AccessDirection::read needs a
 * heading, and readAgent needs an id, a name and a level. An agent that does not read is left out
 * of its direction, while one missing heading costs the whole result.
 */
#include "client/access/person_access.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestHeading = 200;
constexpr std::size_t kLongestSentence = 1000;
constexpr std::size_t kLongestID = 200;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestLess = 500;

std::optional<AccessAgentLevel> readAgent(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  // Refused when too long rather than cut like the name: two long ids cut to the same 200
  // characters would pass for one agent.
  auto id = reading::displayText(json["agentId"], kLongestID);
  if (!id) return std::nullopt;
  auto name = reading::cutDisplayText(json["name"], kLongestName);
  if (!name) return std::nullopt;
  auto level = AgentLevel::read(json, "why");
  if (!level) return std::nullopt;
  return AccessAgentLevel{std::move(*id), std::move(*name), std::move(*level)};
}

}  // namespace

std::optional<AccessDirection> AccessDirection::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto heading = reading::cutDisplayText(json["heading"], kLongestHeading);
  if (!heading) return std::nullopt;
  AccessDirection direction;
  direction.heading = std::move(*heading);
  for (const JSONValue& element : reading::items(json["agents"], maxAgents)) {
    if (auto agent = readAgent(element)) direction.agents.push_back(std::move(*agent));
  }
  const auto idOf = [](const AccessAgentLevel& agent) { return agent.id; };
  // Runs after the bound on elements, so dropped repeats are not replaced: if 3 of the first 50
  // repeat an id, 47 stay even when the list has 60.
  keepFirstOfEachID(direction.agents, idOf);
  direction.sentence = reading::cutDisplayText(json["sentence"], kLongestSentence);
  (void)VELTO_POST(idsAreDistinct(direction.agents, idOf), "each agent once");
  return direction;
}

std::optional<PersonAccess> PersonAccess::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto canAskYours = AccessDirection::read(json["canAskYours"]);
  auto letsYouAsk = AccessDirection::read(json["letsYouAsk"]);
  if (!canAskYours || !letsYouAsk) return std::nullopt;
  return PersonAccess{std::move(*canAskYours), std::move(*letsYouAsk),
                      reading::cutDisplayText(json["less"], kLongestLess)};
}

}  // namespace velto
