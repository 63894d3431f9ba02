// The level choice of one space and its reader.
#include "client/spaces/space_agent_levels.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// Builds the level choice of one space from a single answer and looks agents up in it. An answer
// without an "agents" array is refused, while missing titles or a missing name get defaults. That
// array is walked twice, once for the agent records and once for the `asksFirst` map, so the map
// can hold an entry for an element that gave no record. agent() searches the records and
// asksFirstFor() the map.
constexpr std::string_view kTool = "velto_space_agents";

// The three step titles of "steps", or none when its first three elements do not all give
// a text.
std::optional<std::vector<std::string>> stepTitles(JSONValueRef steps) {
  std::vector<std::string> titles;
  for (const JSONValue& element : reading::items(steps, 3)) {
    if (auto title = reading::cutDisplayText(element, 80)) titles.push_back(std::move(*title));
  }
  // Unusable titles were skipped above, so a gap shows in the count: a bad second title leaves 2,
  // and a fourth element is not taken in its place. Server titles are thus not mixed with default
  // ones.
  if (titles.size() != 3) return std::nullopt;
  return titles;
}

}  // namespace

SpaceAgentLevels SpaceAgentLevels::read(JSONValueRef json, const std::string& spaceID) {
  const JSONValueRef agentsJSON = json["agents"];
  // An empty array passes and gives a choice with no agents.
  if (!agentsJSON.array()) throw VeltoError::unreadable(kTool);

  auto steps = stepTitles(json["steps"]);
  if (!steps) steps.emplace(defaultSteps.begin(), defaultSteps.end());

  auto agents = reading::records(agentsJSON, maxAgents, &SpaceAgentChoice::read);
  // Repeats are removed after the limit, so 100 readable agents with 3 repeats give 97, and
  // element 101 is not drawn in.
  space_reading::keepFirstOfEachID(agents, [](const SpaceAgentChoice& a) { return a.id(); });
  auto computers = reading::records(json["computers"], maxComputers, &SpaceLevelComputer::read);
  space_reading::keepFirstOfEachID(
      computers, [](const SpaceLevelComputer& c) -> const std::string& { return c.id; });

  std::vector<std::string> people;
  for (auto& person : reading::displayTexts(json["people"], maxPeople)) {
    people.push_back(reading::cut(std::move(person), 80));
  }

  std::map<std::string, bool> asksFirst;
  for (const JSONValue& element : reading::items(agentsJSON, maxAgents)) {
    if (!element.object()) continue;
    const auto agent = JSONValue::readText(element["agent"]);
    const auto asks = element["asksFirst"].boolValue();
    // The last boolean wins here, while the first record wins above: "A1" with false followed by
    // "a1" with true keeps the first agent but stores true. A later element without the boolean
    // leaves the entry alone.
    if (agent && asks) asksFirst.insert_or_assign(text::lowercased(*agent), *asks);
  }

  SpaceAgentLevels levels{
      .spaceID = spaceID,
      .name = reading::cutDisplayText(json["name"], 120).value_or(std::string(unnamed)),
      .steps = std::move(*steps),
      .agents = std::move(agents),
      .computers = std::move(computers),
      .fullComputer = SpaceFullComputer::read(json["fullComputer"]),
      .sandboxDefaults = SpaceSandboxLimits::read(json["sandboxDefaults"]),
      .people = std::move(people),
      .asksFirst = std::move(asksFirst)};
  VELTO_ENSURE(levels.steps.size() == 3 &&
                   space_reading::idsAreDistinct(levels.agents,
                                                 [](const SpaceAgentChoice& a) { return a.id(); }),
               "three steps, each agent once");
  return levels;
}

// The reference is compared as given, without the lower-casing asksFirstFor() does, so letter case
// matters here.
std::optional<SpaceAgentChoice> SpaceAgentLevels::agent(const ChatAgentRef& ref) const {
  const auto found = std::find_if(agents.begin(), agents.end(),
                                  [&](const SpaceAgentChoice& a) { return a.ref == ref; });
  if (found == agents.end()) return std::nullopt;
  return *found;
}

bool SpaceAgentLevels::asksFirstFor(const std::optional<ChatAgentRef>& ref) const {
  if (!ref) return false;
  // Has to lower-case just as read() did when storing the key, or the lookup would miss.
  const auto found = asksFirst.find(text::lowercased(ref->wire()));
  return found != asksFirst.end() && found->second;
}

}  // namespace velto
