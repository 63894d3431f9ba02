// SpaceAllSpacesPlan: what giving one agent the same level (Here or Memory) in every space
// the person shares with someone changes, or would change, space by space; with its reader.
//
// Not a change in one space (space_level_change.h) and not the call
// (SpacesAPI::applyToAllSpaces).
#ifndef VELTO_CLIENT_SPACES_SPACE_ALL_SPACES_PLAN_H_
#define VELTO_CLIENT_SPACES_SPACE_ALL_SPACES_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// What giving one agent one level in every space shared with a person changed, or would
// change. A value; equality member by member.
struct SpaceAllSpacesPlan {
  // One space of the plan. A value; equality member by member; identified by `spaceID`.
  struct Row {
    // The space's id; at most 200 characters.
    std::string spaceID;
    // The space's name; at most 200 characters.
    std::string space;
    // The agent's level there now, as the server writes it; at most 40 characters.
    std::optional<std::string> now;
    // That level's name to show; at most 40 characters.
    std::optional<std::string> nowName;
    // The level in this space changes.
    bool changes = false;
    // The level there after the change; at most 40 characters.
    std::optional<std::string> after;
    // Why the change failed in this space; at most 500 characters.
    std::optional<std::string> failed;

    [[nodiscard]] const std::string& id() const& { return spaceID; }
    const std::string& id() const&& = delete;  // would dangle

    // One row: an object with "spaceId" and "space" texts (cut to 200); none otherwise.
    // "now", "nowName" and "after" cut to 40, "failed" to 500; "changes" false unless the
    // boolean true.
    [[nodiscard]] static std::optional<Row> read(JSONValueRef json);

    friend bool operator==(const Row&, const Row&) = default;
  };

  // The person whose shared spaces are meant; "them" when the server gives none.
  std::string person;
  // The agent; "Your agent" when the server gives none.
  std::string agent;
  // The level; "the level" when the server gives none.
  std::string levelName;
  // The server's words on the whole change; never empty; at most 1,500 characters.
  std::string said;
  // The server says the change was made.
  bool applied = false;
  // One row per space, at most 50, in answer order.
  std::vector<Row> spaces;

  // The most rows read.
  static constexpr std::int64_t maxSpaces = 50;
  // The words shown where the answer names no person, agent or level.
  static constexpr std::string_view unnamedPerson = "them";
  static constexpr std::string_view unnamedAgent = "Your agent";
  static constexpr std::string_view unnamedLevel = "the level";

  // The whole answer of the change. Throws VeltoError unreadable naming
  // velto_space_agent_set unless "spaces" is an array and "said" gives a text (cut to
  // 1,500). "person" and "agent" cut to 120, "levelName" to 40; "applied" false unless the
  // boolean true; the first 50 rows, first of each space id. Throws `UnexpectedFailure`
  // when "each space once, at most 50" still fails (reported).
  [[nodiscard]] static SpaceAllSpacesPlan read(JSONValueRef json);

  friend bool operator==(const SpaceAllSpacesPlan&, const SpaceAllSpacesPlan&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_ALL_SPACES_PLAN_H_
