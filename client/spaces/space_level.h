// SpaceLevel, SpaceFullMode and SpaceLevelOffer: how far an agent may reach when people of a
// space ask it for something (Here, Memory, Folders, Full computer), the ways a Full
// computer level can run, and one level offered to one agent, with their readers.
//
// Not the agents they are offered to (space_agent_choice.h) and not the change that sets a
// level (space_level_change.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_LEVEL_H_
#define VELTO_CLIENT_SPACES_SPACE_LEVEL_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// The level of an agent in a space, lowest first: the case order is the ranking (here <
// memory < folders < fullComputer). Raw values "here", "memory", "folders", "full_computer"
// (fromRawValue is exact and case-sensitive; allCases gives the four in order).
enum class SpaceLevel { here, memory, folders, fullComputer };

template <>
struct RawValues<SpaceLevel> {
  static constexpr std::array values{
      RawCase{SpaceLevel::here, "here"},
      RawCase{SpaceLevel::memory, "memory"},
      RawCase{SpaceLevel::folders, "folders"},
      RawCase{SpaceLevel::fullComputer, "full_computer"},
  };
};

// Whether choosing `level` opens the step that says where and how long: true for folders
// and fullComputer.
[[nodiscard]] constexpr bool opensAdd(SpaceLevel level) {
  return level == SpaceLevel::folders || level == SpaceLevel::fullComputer;
}

// One way offered for a Full computer level. A value; equality member by member; identified
// by the raw value of `mode`.
struct SpaceFullMode {
  // Which way: each run in a sandbox with limits, or the whole computer. The case order is
  // the ranking (sandboxed < whole); raw values "sandboxed" and "whole".
  enum class Mode { sandboxed, whole };

  Mode mode = Mode::sandboxed;
  // Its name to show; never empty; at most 60 characters.
  std::string label{};
  // What it means; may be empty; at most 600 characters.
  std::string words{};
  // It can be chosen.
  bool available = false;
  // Why not, when the server says; at most 400 characters.
  std::optional<std::string> why{};

  // The raw value of `mode`.
  [[nodiscard]] std::string_view id() const;

  // One way: an object whose "mode" is exactly a raw value and whose "label" gives a text
  // (cut to 60 characters); none otherwise. "words" cut to 600 (else empty), "available"
  // false unless the boolean true, "why" cut to 400.
  [[nodiscard]] static std::optional<SpaceFullMode> read(JSONValueRef json);

  friend bool operator==(const SpaceFullMode&, const SpaceFullMode&) = default;
};

template <>
struct RawValues<SpaceFullMode::Mode> {
  static constexpr std::array values{
      RawCase{SpaceFullMode::Mode::sandboxed, "sandboxed"},
      RawCase{SpaceFullMode::Mode::whole, "whole"},
  };
};

// One level offered to one agent. A value; equality member by member; identified by the raw
// value of `level`.
struct SpaceLevelOffer {
  SpaceLevel level = SpaceLevel::here;
  // Its name to show; never empty; at most 40 characters.
  std::string name{};
  // What it means; may be empty; at most 400 characters.
  std::string words{};
  // It can be chosen.
  bool available = true;
  // Why not, when the server says; at most 400 characters.
  std::optional<std::string> why{};
  // The server's own-hands flag of this level.
  bool ownHands = false;
  // This is the agent's level now.
  bool current = false;
  // A warning to show with it; at most 400 characters.
  std::optional<std::string> warning{};
  // The ways it can run: empty for every level but fullComputer; at most one per mode,
  // sandboxed before whole, and never whole without sandboxed.
  std::vector<SpaceFullMode> modes{};

  // The most offers read for one agent, and the most ways read for one offer.
  static constexpr std::int64_t maxRead = 10;

  // The raw value of `level`.
  [[nodiscard]] std::string_view id() const;
  // The first way of `mode`; none when it is not offered.
  [[nodiscard]] std::optional<SpaceFullMode> mode(SpaceFullMode::Mode mode) const;

  // One offer: an object whose "level" is exactly a raw value and whose "levelName" gives a
  // text (cut to 40 characters); none otherwise. For fullComputer only, the first 10
  // "modes" are read (first of each mode, sandboxed first); ways that hold no sandboxed one
  // drop the whole offer. "words" cut to 400 (else empty), "available" true unless the
  // boolean false, "why" and "warning" cut to 400, "ownHands" and "current" false unless
  // the boolean true. Postcondition "an offered level, named; only Full computer has ways"
  // is reported when broken.
  [[nodiscard]] static std::optional<SpaceLevelOffer> read(JSONValueRef json);

  friend bool operator==(const SpaceLevelOffer&, const SpaceLevelOffer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_LEVEL_H_
