// An agent's spaces: AgentsAPI::spaces, asksForMe and paused.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_space.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kSpacesTool = "velto_agent_spaces";
constexpr std::string_view kSetTool = "velto_space_agent_set";
// Applies to `add` and `remove` separately, so one call may name up to 40 spaces, 20 in each list.
constexpr std::size_t kMaxEachWay = 20;

struct SpacesInput {
  // Filled by position in spaces(). `add` and `remove` have the same type, so swapping them here
  // would compile and turn additions into removals.
  std::string agent;
  std::optional<std::vector<std::string>> add;
  std::optional<std::vector<std::string>> remove;
};
VELTO_STORED_FIELDS(SpacesInput, agent, add, remove)

struct SetInput {
  // Filled by position as well: asksForMe() sets the third member and paused() the fourth, each
  // leaving the other unset so that one call speaks of one flag.
  std::string spaceId;
  std::string agent;
  std::optional<bool> asksForMe;
  std::optional<bool> paused;
};
VELTO_STORED_FIELDS(SetInput, spaceId, agent, asksForMe, paused)

bool areSpaceIDs(const std::vector<std::string>& ids) {
  // The size is tested first, so an overlong list is refused before its ids are looked at. An
  // empty list passes.
  return ids.size() <= kMaxEachWay && std::all_of(ids.begin(), ids.end(), &AgentSpace::isID);
}

// Turns "nothing to change" into an unset member. With both lists empty, spaces() names only the
// agent and works as a plain read.
std::optional<std::vector<std::string>> unlessEmpty(const std::vector<std::string>& ids) {
  return ids.empty() ? std::nullopt : std::optional(ids);
}

// The answer's boolean `key`, which must be there.
bool flagOf(const ToolClient& tools, const SetInput& input, std::string_view key) {
  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(kSetTool)), input, kTimeout);
  // `key` must be the flag that `input` sets. A missing or non-boolean value throws, so it is
  // never mistaken for false.
  const auto flag = answer[key].boolValue();
  if (!flag) throw VeltoError::unreadable(kSetTool);
  return *flag;
}

}  // namespace

AgentSpaces AgentsAPI::spaces(const std::string& agent, const std::vector<std::string>& add,
                              const std::vector<std::string>& remove) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by \"velto\", its id or @slug");
  VELTO_REQUIRE(areSpaceIDs(add) && areSpaceIDs(remove), "at most 20 spaces each way, by their ids");
  // Ids are compared exactly as given. Adding "A" and "B" while removing "B" is refused before
  // anything is sent. The nested search stays small, at most 20 times 20 comparisons.
  VELTO_REQUIRE(std::none_of(remove.begin(), remove.end(),
                             [&](const std::string& id) { return std::find(add.begin(), add.end(), id) != add.end(); }),
                "a space is added or removed, not both");
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kSpacesTool)), SpacesInput{agent, unlessEmpty(add), unlessEmpty(remove)}, kTimeout);
  auto spaces = AgentSpaces::read(answer);
  if (!spaces) throw VeltoError::unreadable(kSpacesTool);
  // The set holds views into the ids inside `spaces`, so it must not be used after the move in the
  // return. An id seen before makes insert report false, which fails the check.
  std::set<std::string_view> ids;
  VELTO_ENSURE(std::all_of(spaces->spaces.begin(), spaces->spaces.end(),
                           [&](const AgentSpace& space) { return ids.insert(space.id).second; }),
               "each space once");
  return std::move(*spaces);
}

bool AgentsAPI::asksForMe(const std::string& space, const std::string& agent, bool on) const {
  VELTO_REQUIRE(AgentSpace::isID(space) && isRef(agent), "a space by its id, and an agent by its id or @slug");
  // Returns the flag the server reports, which is not compared with `on`; callers should show the
  // result and not assume their request took effect.
  return flagOf(tools, SetInput{space, agent, on, std::nullopt}, "asksForMe");
}

bool AgentsAPI::paused(const std::string& space, const std::string& agent, bool paused) const {
  // "velto" is a valid agent reference elsewhere, so it has to be excluded here by name.
  VELTO_REQUIRE(AgentSpace::isID(space) && isRef(agent) && agent != "velto",
                "a space by its id, and an agent other than the Velto");
  return flagOf(tools, SetInput{space, agent, std::nullopt, paused}, "paused");
}

}  // namespace velto
