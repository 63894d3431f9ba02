// SpaceReach and SpaceAgentsPause: a cap that the agents of a space can reach, and whether
// the space's agents are paused.
//
// Not the agents themselves and not the pause operations (SpacesAPI::pauseAgents and
// resumeAgents in spaces_api.h, space_agent_operations.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_REACH_H_
#define VELTO_CLIENT_SPACES_SPACE_REACH_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_person_ref.h"

namespace velto {

// A cap that can be reached in a space. A value; equality member by member; identified by
// `id`.
struct SpaceReach {
  // The cap's id; never empty.
  std::string id;
  // The cap's title; never empty ("A cap" when the server gives none).
  std::string title;
  // How the cap is in the space: "brought" unless the server names another kind;
  // "conversation" and "memory" are the space's own caps.
  std::string kind;
  // The person the cap came from, when the server names one.
  std::optional<SpacePersonRef> from;
  // The server's live flag of the cap.
  bool live = true;
  // The server's low flag of the cap.
  bool low = false;
  // The turns left, when counted; never negative.
  std::optional<std::int64_t> turnsLeft;

  // The kind of a cap a member brought in.
  static constexpr std::string_view brought = "brought";

  // A cap from its values unchanged. Preconditions "a cap has an id and a title" and "turns
  // left are not negative" are reported when broken; the value is made all the same.
  [[nodiscard]] static SpaceReach make(std::string id, std::string title, std::string kind,
                                       std::optional<SpacePersonRef> from, bool live, bool low,
                                       std::optional<std::int64_t> turnsLeft);

  // Whether it is one of the space's own caps: `kind` is exactly "conversation" or
  // "memory".
  [[nodiscard]] bool spacesOwn() const { return kind == "conversation" || kind == "memory"; }

  // One cap: an object whose "capId" is an identifier (none otherwise). "live" is true and
  // "low" false unless booleans; "turnsLeft" is read as a whole number or a string of digits
  // (a negative number gives 0); "from" is read when it is an object.
  [[nodiscard]] static std::optional<SpaceReach> read(JSONValueRef json);

  friend bool operator==(const SpaceReach&, const SpaceReach&) = default;
};

// Whether the agents of a space are paused. A value; equality member by member.
struct SpaceAgentsPause {
  // The space.
  std::string spaceID;
  // Whether the space's agents are paused.
  bool paused = false;
  // Since when; only with a pause.
  std::optional<Date> pausedAt;

  // The state from its values unchanged. Preconditions "a space by its id" (`spaceID` not
  // empty) and "only a pause has a time" are reported when broken; the value is made all
  // the same.
  [[nodiscard]] static SpaceAgentsPause make(std::string spaceID, bool paused,
                                             std::optional<Date> pausedAt);

  friend bool operator==(const SpaceAgentsPause&, const SpaceAgentsPause&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_REACH_H_
