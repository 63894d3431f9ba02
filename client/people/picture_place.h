// PicturePlace: the conversation or space in which people's pictures are asked for.
//
// Not a route: the pictures API turns a place into its request.
#ifndef VELTO_CLIENT_PEOPLE_PICTURE_PLACE_H_
#define VELTO_CLIENT_PEOPLE_PICTURE_PLACE_H_

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "contract/raw_value.h"

namespace velto {

// A place: a kind and the conversation's or space's id as the caller has it. Equal when
// both are equal; hashed by the kind's raw value, then the id. A plain value.
struct PicturePlace {
  // Raw values "conversation" and "space".
  enum class Kind { conversation, space };

  Kind kind = Kind::conversation;
  std::string id;

  // A place of `kind` and `id`, the id kept as given. Precondition "a place by its id" (1
  // to 200 characters, none of them white space or a line break) is reported when broken.
  [[nodiscard]] static PicturePlace make(Kind kind, std::string id);

  friend bool operator==(const PicturePlace&, const PicturePlace&) = default;
};

template <>
struct RawValues<PicturePlace::Kind> {
  static constexpr std::array values{RawCase{PicturePlace::Kind::conversation, "conversation"},
                                     RawCase{PicturePlace::Kind::space, "space"}};
};

}  // namespace velto

template <>
struct std::hash<velto::PicturePlace> {
  std::size_t operator()(const velto::PicturePlace& place) const noexcept {
    const std::size_t seed = std::hash<std::string_view>{}(velto::rawValue(place.kind));
    return seed ^
           (std::hash<std::string>{}(place.id) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
  }
};

#endif  // VELTO_CLIENT_PEOPLE_PICTURE_PLACE_H_
