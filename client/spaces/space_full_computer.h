// SpaceFullComputer: what a space says about the Full computer level of an agent: its name,
// what it allows, the warning shown before it is chosen, and where to read more.
//
// Not the level choice itself.
#ifndef VELTO_CLIENT_SPACES_SPACE_FULL_COMPUTER_H_
#define VELTO_CLIENT_SPACES_SPACE_FULL_COMPUTER_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The Full computer level as a space words it. A value; equality member by member.
struct SpaceFullComputer {
  // The level's name; never empty ("Full computer" when the server gives none).
  std::string name{};
  // What the level allows; may be empty.
  std::string words{};
  // The warning to show before the level is chosen; may be empty.
  std::string warning{};
  // Where the person can read more: an https address, or a path on the server's own site
  // that begins with exactly one "/" (never "//" or "/\", which a browser reads as another
  // host) and holds no control character.
  std::optional<std::string> url{};

  // The name of a level the server does not name.
  static constexpr std::string_view defaultName = "Full computer";

  // The "fullComputer" member of an agents answer; none unless it is an object. "levelName"
  // cut to 40 characters, "words" to 400, "warning" to 1,000 and "url" to 500; the url is
  // kept only when it begins with "https://" or is a path on the server's site as above.
  [[nodiscard]] static std::optional<SpaceFullComputer> read(JSONValueRef json);

  friend bool operator==(const SpaceFullComputer&, const SpaceFullComputer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_FULL_COMPUTER_H_
