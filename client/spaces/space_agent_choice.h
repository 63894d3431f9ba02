// SpaceAgentChoice: one agent that is in a space or could be brought in, as the choice of its
// level lists it (its levels offered, whether it starts work of its own, its harness and
// folders), with the session behind it (SpaceSessionFacts) and its outside agent system
// (SpaceSystemLevel), and their readers.
//
// Not the levels themselves (space_level.h) and not the whole choice of a space
// (space_agent_levels.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_AGENT_CHOICE_H_
#define VELTO_CLIENT_SPACES_SPACE_AGENT_CHOICE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/agent_level.h"
#include "client/agents/agent_systems.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/core/json_value.h"
#include "client/spaces/space_level.h"

namespace velto {

// The session behind an agent reference that names a session. A value; equality member by
// member.
struct SpaceSessionFacts {
  // The session's context id, as the reference carries it (lower case).
  std::string contextID{};
  // The session has been given a name.
  bool named = false;
  // The harness the session runs in, as a name to show; "A session" when the server gives
  // none; at most 60 characters.
  std::string harness{};
  // The folder the session works in; at most 200 characters.
  std::optional<std::string> folder{};

  // The harness of a session the server does not describe.
  static constexpr std::string_view unknownHarness = "A session";

  friend bool operator==(const SpaceSessionFacts&, const SpaceSessionFacts&) = default;
};

// An agent of an outside agent system, reached through a key. A value; equality member by
// member.
struct SpaceSystemLevel {
  // The id of the key the agent is reached through; at most 40 characters.
  std::string keyID{};
  // The agent's name in that system; at most 64 characters.
  std::string name{};
  // The outside system's name; "Hermes" when the server gives none; at most 60 characters.
  std::string systemName{};
  // The level that key lets it work at.
  AgentSystemLevel level = AgentSystemLevel::space;
  // Until when the full level lasts; only with the full level; at most 40 characters.
  std::optional<std::string> fullUntil{};
  // The warning that goes with the full level; at most 1,000 characters.
  std::optional<std::string> fullWarning{};
  // A note on what it can reach; at most 1,000 characters.
  std::optional<std::string> reachNote{};

  // The system of an agent whose answer names none.
  static constexpr std::string_view defaultSystem = "Hermes";

  // The "system" member of an agent: an object with "keyId" and "name" texts (cut to 40 and
  // 64 characters); none otherwise. "level" exactly "local" or "full" gives that level,
  // anything else the space level; "fullUntil" (cut to 40) only with the full level;
  // "systemName" cut to 60; "fullWarning" and "reachNote" cut to 1,000.
  [[nodiscard]] static std::optional<SpaceSystemLevel> read(JSONValueRef json);

  friend bool operator==(const SpaceSystemLevel&, const SpaceSystemLevel&) = default;
};

// One agent that is in the space or could be brought in. A value; equality member by member;
// identified by id().
struct SpaceAgentChoice {
  // The person's Velto, one agent or one session; ids in lower case.
  ChatAgentRef ref = ChatAgentRef::velto();
  // The group the server lists the agent under; at most 120 characters.
  std::optional<std::string> group{};
  // Present exactly when `ref` names a session.
  std::optional<SpaceSessionFacts> session{};
  // Its name to show; never empty; at most 120 characters.
  std::string name{};
  // Its kind as the server names it; may be empty; at most 40 characters.
  std::string kind{};
  // How it is woken; at most 40 characters.
  std::optional<std::string> wake{};
  // The computer it runs on; at most 120 characters.
  std::optional<std::string> computer{};
  // It is in the space now.
  bool here = false;
  // Its level in the space; only when `here`.
  std::optional<AgentLevel> level{};
  // The levels offered, at most one per level, lowest first.
  std::vector<SpaceLevelOffer> offers{};
  // A warning to show with the agent; at most 400 characters.
  std::optional<std::string> warning{};
  // The agent starts work of its own once it has a level; never a session.
  bool startsWork = false;
  // The person picks the computer it works on; only when `startsWork`.
  bool pickComputer = false;
  // Its coding harness: "codex" or "claude".
  std::optional<std::string> harness{};
  // Absolute folder paths it already has, at most 100; none rather than empty.
  std::optional<std::vector<std::string>> folders{};
  // Its outside agent system, when it has one.
  std::optional<SpaceSystemLevel> system{};

  // The most folder paths read for one agent.
  static constexpr std::int64_t maxFolders = 100;

  // The wire text of `ref`: "velto", the agent id, or "session:" and the session id.
  [[nodiscard]] std::string id() const { return ref.wire(); }
  // Whether the agent starts no work of its own.
  [[nodiscard]] bool plain() const { return !startsWork; }
  // The offer of `level`; none when it is not offered.
  [[nodiscard]] std::optional<SpaceLevelOffer> offer(SpaceLevel level) const;

  // One agent: an object whose "agent" text ChatAgentRef::parse reads (ids lower-cased) and
  // whose "name" gives a text (cut to 120 characters); a session besides needs a "session"
  // member, of any kind (null too); none otherwise. The level (AgentLevel::read, why under
  // "levelWhy") only with "here" true. "startsWork" as a boolean, never for a session; when
  // not a boolean, true for the Velto and for an agent woken exactly "device_velto".
  // "pickComputer" only where work starts: the boolean, else true for the Velto alone.
  // "harness" only exactly "codex" or "claude"; "folders" the texts of the first 100 that
  // begin with "/" (cut to 1,000), none when none is left; the first 10 "offers", first of
  // each level, lowest first. Postcondition "each level offered once; a picker only where
  // work starts" is reported when broken.
  [[nodiscard]] static std::optional<SpaceAgentChoice> read(JSONValueRef json);

  friend bool operator==(const SpaceAgentChoice&, const SpaceAgentChoice&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_AGENT_CHOICE_H_
