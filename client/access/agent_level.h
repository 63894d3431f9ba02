// AgentLevel: how far one agent may be asked to reach (off, here, memory, folders, full
// computer) as the server words it, and its reader, which the access page, the spaces area
// and the agents area share.
//
// Not the levels of trust the person gives someone (AccessLevel, access_person.h).
#ifndef VELTO_CLIENT_ACCESS_AGENT_LEVEL_H_
#define VELTO_CLIENT_ACCESS_AGENT_LEVEL_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// The level of one agent. A value; equality member by member; safe to share between
// threads.
struct AgentLevel {
  // How far an agent may be asked to reach, lowest first: the case order is the ranking.
  enum class ID { off, here, memory, folders, fullComputer };

  // None when the server sent a name but no known level.
  std::optional<ID> id;
  // The display name: 1 to 40 characters.
  std::string name;
  // A sentence explaining the level: at most 500 characters.
  std::optional<std::string> words;
  // Why the agent has this level: at most 1,000 characters.
  std::optional<std::string> why;

  // The level of an object: "level" (one of the raw values, else no id), "levelName" cut
  // to 40 characters (the id's name when missing), "levelWords" cut to 500, and the member
  // named `whyKey` cut to 1,000 ("levelWhy" in the spaces area, "why" elsewhere). None when
  // there is neither a known level nor a name. Never fails.
  [[nodiscard]] static std::optional<AgentLevel> read(JSONValueRef json, std::string_view whyKey);

  friend bool operator==(const AgentLevel&, const AgentLevel&) = default;
};

// The display name of a level: "Off", "Here", "Memory", "Folders", "Full computer".
[[nodiscard]] std::string_view name(AgentLevel::ID id);

template <>
struct RawValues<AgentLevel::ID> {
  static constexpr std::array values{
      RawCase{AgentLevel::ID::off, "off"},
      RawCase{AgentLevel::ID::here, "here"},
      RawCase{AgentLevel::ID::memory, "memory"},
      RawCase{AgentLevel::ID::folders, "folders"},
      RawCase{AgentLevel::ID::fullComputer, "full_computer"},
  };
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_AGENT_LEVEL_H_
