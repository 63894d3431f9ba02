// An agent's place in shared spaces: its asks-for-me setting in one space
// (AgentAsksForMe), one space as seen from the agent (AgentSpace) and all of them
// (AgentSpaces), with their readers and the space-id rule.
//
// Not the operations (AgentsAPI::spaces, asksForMe, paused) nor the spaces area's own
// records of a space.
#ifndef VELTO_CLIENT_AGENTS_AGENT_SPACE_H_
#define VELTO_CLIENT_AGENTS_AGENT_SPACE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/agent_level.h"
#include "client/core/json_value.h"

namespace velto {

// An agent's asks-for-me setting in one space, with the server's words for it. A value;
// equality member by member.
struct AgentAsksForMe {
  bool on = false;
  // At most 120 characters when read.
  std::string title;
  // The words of the off and on states: at most 600 characters each when read.
  std::string off;
  std::string onWords;

  // A setting. Reports "a title, and words for both states" when a text is empty; made
  // all the same.
  [[nodiscard]] static AgentAsksForMe make(bool on, std::string title, std::string off, std::string onWords);

  // The setting of a space object: "asksForMe" a boolean, "asksForMeTitle" and
  // "asksForMeWords"'s "off" and "on" as display text cut to their bounds; none when any is
  // missing.
  [[nodiscard]] static std::optional<AgentAsksForMe> read(JSONValueRef value);

  friend bool operator==(const AgentAsksForMe&, const AgentAsksForMe&) = default;
};

// One space as seen from one agent, identified by `id`. A value; equality member by member.
// A space the agent is not in (`here` false) holds no level, setting, warning, pause or
// names.
struct AgentSpace {
  // AgentSpace::isID holds.
  std::string id;
  // Not empty.
  std::string name;
  // Never negative.
  std::optional<std::int64_t> people;
  // Whether the agent is in the space.
  bool here = false;
  std::optional<AgentLevel> level;
  std::optional<AgentAsksForMe> asksForMe;
  // At most 400 characters when read.
  std::optional<std::string> warning;
  std::optional<bool> paused;
  // At most peopleNamed names of 1 to 80 characters.
  std::vector<std::string> peopleNames;

  // The most people names one space carries.
  static constexpr std::size_t peopleNamed = 6;

  // Whether `text` can name a space: not empty, at most 40 characters, no U+0020 space
  // (other white space passes).
  [[nodiscard]] static bool isID(std::string_view text);

  // A space. Reports "a space has an id and a name", "a count of people" and "a few names,
  // each said" when broken; made all the same, without the here-only fields when `here` is
  // false.
  [[nodiscard]] static AgentSpace make(std::string id, std::string name, std::optional<std::int64_t> people,
                                       bool here, std::optional<AgentLevel> level,
                                       std::optional<AgentAsksForMe> asksForMe, std::optional<std::string> warning,
                                       std::optional<bool> paused, std::vector<std::string> peopleNames);

  // The space of an object with a display-text "spaceId" that isID accepts and a display-
  // text "name"; none otherwise. "people" by JSONValue::readInt (negative is none), "here"
  // a boolean (else false); for a space the agent is in, the level (AgentLevel::read, "why"),
  // the setting and "paused" (a boolean); "warning" cut to 400; "peopleNames" of the first
  // six elements, the strings of 1 to 80 characters once trimmed.
  [[nodiscard]] static std::optional<AgentSpace> read(JSONValueRef value);

  friend bool operator==(const AgentSpace&, const AgentSpace&) = default;
};

// The spaces of one agent, in the server's order, each id once. A value; equality member
// by member.
struct AgentSpaces {
  std::vector<AgentSpace> spaces;

  // A list. Reports "each space once" when two share an id; stored unchanged.
  [[nodiscard]] static AgentSpaces make(std::vector<AgentSpace> spaces);

  // The spaces of an answer whose "spaces" is an array: the items that read, the first of
  // each id kept. None when "spaces" is not an array (the answer is unreadable).
  [[nodiscard]] static std::optional<AgentSpaces> read(JSONValueRef answer);

  // The spaces the agent is in, and the others, in order.
  [[nodiscard]] std::vector<AgentSpace> here() const;
  [[nodiscard]] std::vector<AgentSpace> others() const;

  friend bool operator==(const AgentSpaces&, const AgentSpaces&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SPACE_H_
