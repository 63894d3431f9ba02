// SpaceTagChip: one of the person's tags with the spaces that bear it, and whose tag it is
// (SpaceTagScope). Shared with the directory and the management list, which read their chips
// with SpaceTagChip::read.
//
// Not for setting a tag (SpacesAPI::setTag).
#ifndef VELTO_CLIENT_SPACES_SPACE_TAG_CHIP_H_
#define VELTO_CLIENT_SPACES_SPACE_TAG_CHIP_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// Whose tag it is.
enum class SpaceTagScope {
  space,  // a tag of the space itself
  mine,   // the person's own tag on the space
};

template <>
struct RawValues<SpaceTagScope> {
  static constexpr std::array values{RawCase{SpaceTagScope::space, "space"},
                                     RawCase{SpaceTagScope::mine, "mine"}};
};

// One tag with the spaces that bear it. A value; equality member by member; identified by
// id(); safe to share between threads.
struct SpaceTagChip {
  // The tag as the server spells it.
  std::string tag;
  // Whose tag it is.
  SpaceTagScope scope = SpaceTagScope::space;
  // The ids of the spaces that bear it, in answer order, repeats kept.
  std::vector<std::string> spaceIDs;

  // A chip from its values unchanged. Precondition "a tag of 1 to 40 characters" is
  // reported when broken; the chip is built all the same.
  [[nodiscard]] static SpaceTagChip make(std::string tag, SpaceTagScope scope,
                                         std::vector<std::string> spaceIDs);

  // A chip of a JSON object whose "tag" reads as text (taken whole, whatever its length) and
  // whose "scope" is exactly "space" or "mine"; none for anything else. "spaceIds" elements
  // give their text (trimmed strings, whole numbers as digits); others are dropped.
  [[nodiscard]] static std::optional<SpaceTagChip> read(JSONValueRef json);

  // The scope's raw value, ":", and the tag in lower case: chips of one scope whose tags
  // differ only in letter case share it.
  [[nodiscard]] std::string id() const;

  friend bool operator==(const SpaceTagChip&, const SpaceTagChip&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_TAG_CHIP_H_
