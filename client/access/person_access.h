// PersonAccess: what two people may ask of each other's agents, one direction each
// (AccessDirection) with the level of every agent in it (AccessAgentLevel), and their
// readers. The access page and the spaces area read a member's access with them.
//
// Not the per-space lines of the access page (AccessLine, access_line.h).
#ifndef VELTO_CLIENT_ACCESS_PERSON_ACCESS_H_
#define VELTO_CLIENT_ACCESS_PERSON_ACCESS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/access/agent_level.h"
#include "client/core/json_value.h"

namespace velto {

// One agent and its level. A value; equality member by member; identified by `id`.
struct AccessAgentLevel {
  // The agent's id: 1 to 200 characters.
  std::string id;
  // The agent's name: 1 to 200 characters.
  std::string name;
  AgentLevel level;

  friend bool operator==(const AccessAgentLevel&, const AccessAgentLevel&) = default;
};

// One direction of asking between two people. A value; equality member by member.
struct AccessDirection {
  // The most elements of "agents" looked at.
  static constexpr std::size_t maxAgents = 50;

  // 1 to 200 characters.
  std::string heading;
  // At most 1,000 characters.
  std::optional<std::string> sentence;
  // At most 50, each agent id once.
  std::vector<AccessAgentLevel> agents;

  // The direction of an object with a "heading" (cut to 200 characters), its "sentence"
  // (cut to 1,000) and the first 50 "agents": each an object with an "agentId" of at most
  // 200 characters, a "name" (cut to 200) and a level read under the why key "why";
  // others are skipped, and a later agent with an id already taken is dropped. None
  // without an object or a heading. Never fails.
  [[nodiscard]] static std::optional<AccessDirection> read(JSONValueRef json);

  friend bool operator==(const AccessDirection&, const AccessDirection&) = default;
};

// What two people may ask of each other's agents. A value; equality member by member.
struct PersonAccess {
  // What the other person can ask of the person's agents.
  AccessDirection canAskYours;
  // What the other person lets the person ask of theirs.
  AccessDirection letsYouAsk;
  // At most 500 characters.
  std::optional<std::string> less;

  // The access of an object with both directions, "canAskYours" and "letsYouAsk", and
  // "less" cut to 500 characters. None when either direction does not read. Never fails.
  [[nodiscard]] static std::optional<PersonAccess> read(JSONValueRef json);

  friend bool operator==(const PersonAccess&, const PersonAccess&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_PERSON_ACCESS_H_
