// SpaceAgentLevels: everything the person needs to choose how far each agent may reach in
// one space: the agents with the levels offered to them, the computers they can work on,
// what the space says of the Full computer level, the limits a sandboxed run starts from,
// the people of the space and which agents ask first; with its reader.
//
// Not the agents' own records (space_agent_choice.h) and not the call that fetches it
// (SpacesAPI::agentLevels).
#ifndef VELTO_CLIENT_SPACES_SPACE_AGENT_LEVELS_H_
#define VELTO_CLIENT_SPACES_SPACE_AGENT_LEVELS_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/chat_agent_ref.h"
#include "client/core/json_value.h"
#include "client/spaces/space_agent_choice.h"
#include "client/spaces/space_full_computer.h"
#include "client/spaces/space_level_computer.h"
#include "client/spaces/space_sandbox_limits.h"

namespace velto {

// The level choice of one space. A value; equality member by member; safe to share between
// threads.
struct SpaceAgentLevels {
  // The space that was asked for.
  std::string spaceID{};
  // The space's name; never empty ("this space" when the server gives none).
  std::string name{};
  // The titles of the choice's three steps; always three.
  std::vector<std::string> steps{};
  // The agents, at most 100, in answer order, one per reference.
  std::vector<SpaceAgentChoice> agents{};
  // The computers an agent can work on, at most 100, one per id.
  std::vector<SpaceLevelComputer> computers{};
  // What the space says about the Full computer level.
  std::optional<SpaceFullComputer> fullComputer{};
  // The limits a sandboxed run starts from.
  SpaceSandboxLimits sandboxDefaults{};
  // The people of the space, as names to show, at most 200, repeats kept.
  std::vector<std::string> people{};
  // Per agent reference as the answer wrote it, lower-cased: whether the agent asks first.
  std::map<std::string, bool> asksFirst{};

  // The name of a space the answer does not name.
  static constexpr std::string_view unnamed = "this space";
  // The step titles when the server gives no three.
  static constexpr std::array<std::string_view, 3> defaultSteps{
      "Which agent", "What can people here ask it to do?", "Where and how long"};
  // The most agents, computers and people read.
  static constexpr std::int64_t maxAgents = 100;
  static constexpr std::int64_t maxComputers = 100;
  static constexpr std::int64_t maxPeople = 200;

  // The answer of velto_space_agents for `spaceID` (the id asked for, kept as given). Throws
  // VeltoError unreadable naming velto_space_agents unless "agents" is an array. The first
  // three "steps" when all three give a text (cut to 80), else defaultSteps; "name" cut to
  // 120; the first 100 agents, first of each id (references read in lower case, so ids that
  // differ only in letter case are one agent); the first 100 computers, first of each id;
  // the texts of the first 200 "people" (cut to 80). `asksFirst` is filled from the same
  // first 100 elements of "agents", also those that read as no agent: each object with an
  // "agent" text and a boolean "asksFirst" (a later one replaces an earlier one). Throws
  // `UnexpectedFailure` when "three steps, each agent once" still fails (reported).
  [[nodiscard]] static SpaceAgentLevels read(JSONValueRef json, const std::string& spaceID);

  // The first agent whose reference equals `ref` exactly; none when there is none.
  [[nodiscard]] std::optional<SpaceAgentChoice> agent(const ChatAgentRef& ref) const;
  // Whether the agent `ref` asks first: the entry under its lower-cased wire text; false
  // without a reference or an entry.
  [[nodiscard]] bool asksFirstFor(const std::optional<ChatAgentRef>& ref) const;

  friend bool operator==(const SpaceAgentLevels&, const SpaceAgentLevels&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_AGENT_LEVELS_H_
