// SpaceAgent: an agent taking part in a shared space, as the people page of the space lists
// it (its owner, the caps it can reach, its level, its reading and waking habits, its pause
// here), with its reader and the lines that present it.
//
// Not the caps themselves (SpaceReach, space_reach.h) and not the operations on a space's
// agents (spaces_api.h, space_agent_operations.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_AGENT_H_
#define VELTO_CLIENT_SPACES_SPACE_AGENT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/agent_level.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_person_ref.h"
#include "client/spaces/space_reach.h"

namespace velto {

// An agent taking part in a space. A value; equality member by member; identified by `id`;
// safe to share between threads once made.
struct SpaceAgent {
  // The agent's id; never empty.
  std::string id{};
  // The name to show; never empty ("An agent" when the server gives none).
  std::string name{};
  // The agent's kind: "assistant" for a person's Velto, "standing", "harness" or another
  // kind the server names.
  std::optional<std::string> kind{};
  // The person whose agent it is.
  SpacePersonRef owner{};
  // The agent is the asking person's own.
  bool yours = false;
  // Whether the agent accepts messages, when the server says.
  std::optional<bool> acceptsMessages{};
  // The caps the agent can reach in the space, in answer order.
  std::vector<SpaceReach> reach{};
  // Set when the agent takes part as a guest agent: the id the server gives for that.
  std::optional<std::string> guestAgentID{};
  // When the agent last read the space.
  std::optional<Date> lastReadAt{};
  // Words on when the agent reads.
  std::optional<std::string> readsWhen{};
  // How the agent is woken: at most 40 characters.
  std::optional<std::string> wake{};
  // The computer the agent runs on: at most 255 characters.
  std::optional<std::string> computer{};
  // The outside agent system the agent belongs to: at most 120 characters.
  std::optional<std::string> system{};
  // The agent's host: at most 255 characters.
  std::optional<std::string> host{};
  // The agent's level in the space; never for a guest agent.
  std::optional<AgentLevel> level{};
  // A warning about that level; never empty; never for a guest agent.
  std::optional<std::string> levelWarning{};
  // The agent is paused in this space.
  bool pausedHere = false;
  // The agent's emoji face; the one field a holder sets after the agent is made (make
  // leaves it as given, absent unless set).
  std::optional<std::string> face{};

  // The longest wake, computer, system and host taken from an answer (longer ones are
  // dropped), and the length a level warning is cut to.
  static constexpr std::size_t maxWake = 40;
  static constexpr std::size_t maxComputer = 255;
  static constexpr std::size_t maxSystem = 120;
  static constexpr std::size_t maxHost = 255;
  static constexpr std::size_t maxLevelWarning = 400;

  // An agent from its values unchanged. Preconditions "an agent has an id and a name" and
  // "a warning says something" (`levelWarning` absent or not empty) are reported when
  // broken; the agent is made all the same.
  [[nodiscard]] static SpaceAgent make(SpaceAgent fields);

  // One agent: "agentId" an identifier and "owner" a person (SpacePersonRef::read), none
  // otherwise. "name" defaults to "An agent"; "yours" and "pausedHere" are false unless
  // booleans; "acceptsMessages" only a boolean; "reach" the readable caps in answer order;
  // "wake", "computer", "system" and "host" are dropped alone when longer than 40, 255,
  // 120 and 255 characters; the level (under "level", "levelName", "levelWords" and
  // "levelWhy") and "levelWarning" (cut to 400) are not read for a guest agent
  // ("guestAgentId"); "face" is kept only when it is one emoji.
  [[nodiscard]] static std::optional<SpaceAgent> read(JSONValueRef json);

  // The person's Velto: `kind` is exactly "assistant".
  [[nodiscard]] bool isVelto() const { return kind == "assistant"; }
  // An advanced connection: never a guest agent; otherwise anything but an "assistant", a
  // "standing" agent and a "harness" woken "device_velto" or "agent_system" (an agent with
  // no kind is one).
  [[nodiscard]] bool isAdvancedConnection() const;
  // "Answers only from " and the computer (else what follows "Velto on " in the name) for
  // a "harness" woken "device_velto"; none without a place and for every other agent.
  [[nodiscard]] std::optional<std::string> answersOnlyFrom() const;
  // A "harness" woken "agent_system".
  [[nodiscard]] bool isSystemAgent() const;
  // The line under the agent's name: answersOnlyFrom(), else, for an agent system's agent
  // with a system, "<system> on <computer, host or its own computer> · works with the
  // tools it has there"; none otherwise.
  [[nodiscard]] std::optional<std::string> ownLine() const;

  friend bool operator==(const SpaceAgent&, const SpaceAgent&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_AGENT_H_
