// SpaceLevelChange, SpaceLevelSet and SpaceLevelAnswer: one change of an agent's level in a
// space with the rules its parts must fit, the server's words after a level was set, and
// the outcome of setting one (those words, or an Allow the server holds).
//
// Not the levels offered (space_agent_levels.h), not one level for all spaces
// (space_all_spaces_plan.h) and not the call (SpacesAPI::setAgentLevel).
#ifndef VELTO_CLIENT_SPACES_SPACE_LEVEL_CHANGE_H_
#define VELTO_CLIENT_SPACES_SPACE_LEVEL_CHANGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/conversations/chat_agent_ref.h"
#include "client/core/held_allow.h"
#include "client/core/json_value.h"
#include "client/spaces/space_level.h"
#include "client/spaces/space_sandbox_limits.h"

namespace velto {

// One change of an agent's level in one space. A value; equality member by member, `sound`
// included.
struct SpaceLevelChange {
  // The space.
  std::string spaceID;
  // The person's Velto, one agent or one session.
  ChatAgentRef agent;
  // The new level.
  SpaceLevel level = SpaceLevel::here;
  // The computer the agent works on (Folders and Full computer only).
  std::optional<std::string> computer;
  // Absolute folder paths the agent may use (Folders only).
  std::optional<std::vector<std::string>> folders;
  // How many runs an hour it may start.
  std::optional<std::int64_t> runsPerHour;
  // Whether it asks first.
  std::optional<bool> asksFirst;
  // The last day of the level, "YYYY-MM-DD".
  std::optional<std::string> until;
  // What one sandboxed run may use (Full computer only); its own rules are those of
  // SpaceSandboxLimits, not checked here.
  std::optional<SpaceSandboxLimits> sandbox;
  // Every rule of make() held when the change was made.
  bool sound = false;

  // The most folders one change names, and the longest folder path, in characters.
  static constexpr std::size_t maxFolders = 100;
  static constexpr std::size_t maxFolderPath = 1000;

  // A change from its parts, with `sound` worked out. All seven rules are checked and each
  // broken one is reported as a precondition; the change is made either way:
  // 1 "a space": `spaceID` is not empty.
  // 2 "only Folders and Full computer say where and how long": Here and Memory name no
  //   computer, folders, runs an hour, asking first or last day.
  // 3 "Folders names 1 to 100 absolute paths, or nothing at all": Folders names 1 to 100
  //   folder paths (isFolderPath), or no folders and then no computer and no runs an hour.
  //   An empty list is a list, and breaks the rule.
  // 4 "Full computer, sandboxed, names no folders but what a run may use, or nothing at
  //   all": Full computer names no folders, and without a sandbox no computer and no runs
  //   an hour.
  // 5 "only Full computer says what a run may use": a sandbox only with Full computer.
  // 6 "1 to 1000 runs an hour".
  // 7 "a day, YYYY-MM-DD": four, two and two ASCII digits joined by "-", and nothing else
  //   (no other script's digits, no final line feed); the calendar is not checked, so
  //   "2026-13-40" holds.
  [[nodiscard]] static SpaceLevelChange make(std::string spaceID, ChatAgentRef agent,
                                             SpaceLevel level, std::optional<std::string> computer,
                                             std::optional<std::vector<std::string>> folders,
                                             std::optional<std::int64_t> runsPerHour,
                                             std::optional<bool> asksFirst,
                                             std::optional<std::string> until,
                                             std::optional<SpaceSandboxLimits> sandbox);

  // Whether `path` can name a folder an agent may reach: it begins with "/", has at most
  // 1,000 characters, holds no control character and no "." or ".." segment, so the folder
  // the person is shown is the folder sent ("/a/../etc" is refused).
  [[nodiscard]] static bool isFolderPath(std::string_view path);
  // Whether `day` is four ASCII digits, "-", two, "-", two, and nothing else.
  [[nodiscard]] static bool isDay(std::string_view day);

  friend bool operator==(const SpaceLevelChange&, const SpaceLevelChange&) = default;
};

// The server's words after a level was set. A value; equality member by member.
struct SpaceLevelSet {
  // What the server did; never empty; at most 1,000 characters.
  std::string said;
  // Lines under it, at most 20, each at most 500 characters.
  std::vector<std::string> still;
  // The name of the level the agent has now; at most 40 characters.
  std::optional<std::string> levelName;

  // The most lines kept under the words.
  static constexpr std::int64_t maxStill = 20;
  // The words when the answer says nothing: the first two around the level's name, the
  // third without one.
  static constexpr std::string_view levelIsBefore = "Its level here is ";
  static constexpr std::string_view levelIsAfter = ".";
  static constexpr std::string_view levelChanged = "Its level here changed.";

  // The whole answer of a level change; never fails. "said" cut to 1,000 characters, else
  // "Its level here is <levelName>." with a "levelName" (cut to 40), else "Its level here
  // changed."; the texts of the first 20 "still" (cut to 500).
  [[nodiscard]] static SpaceLevelSet read(JSONValueRef json);

  // `said`, then each line of `still`, joined with "\n".
  [[nodiscard]] std::string notice() const;

  friend bool operator==(const SpaceLevelSet&, const SpaceLevelSet&) = default;
};

// The outcome of setting a level: the server's words, or a raise it holds so that it can
// still be undone. Exactly one is present. A value; equality member by member.
struct SpaceLevelAnswer {
  std::optional<SpaceLevelSet> set;
  std::optional<HeldAllow> held;

  [[nodiscard]] static SpaceLevelAnswer ofSet(SpaceLevelSet set) { return {std::move(set), std::nullopt}; }
  [[nodiscard]] static SpaceLevelAnswer ofHeld(HeldAllow held) { return {std::nullopt, std::move(held)}; }

  friend bool operator==(const SpaceLevelAnswer&, const SpaceLevelAnswer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_LEVEL_CHANGE_H_
