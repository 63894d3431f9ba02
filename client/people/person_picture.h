// PersonPicture: a person's picture as the server names it (a content key and the route of
// the image), the rules every reader of people in the client applies to it, and the address
// of the image in one size on the server signed in to.
//
// Not for fetching or caching images.
#ifndef VELTO_CLIENT_PEOPLE_PERSON_PICTURE_H_
#define VELTO_CLIENT_PEOPLE_PERSON_PICTURE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/velto_server.h"
#include "client/people/picture_size.h"

namespace velto {

// A picture; equal when key and path are equal, hashed by key then path. A plain value,
// safe to share between threads.
struct PersonPicture {
  // 22 characters of unpadded base64url: names the picture's content; caches key on it.
  std::string key;
  // routePrefix followed by a handle of 1 to 512 ASCII letters, digits, "-" or "_".
  std::string path;

  // The route of every picture image.
  static constexpr std::string_view routePrefix = "/api/v1/pictures/";

  // Whether `key` is exactly 22 bytes, each an ASCII letter, digit, "-" or "_".
  [[nodiscard]] static bool isKey(std::string_view key);
  // Whether `path` is routePrefix followed by 1 to 512 bytes, each an ASCII letter, digit,
  // "-" or "_" (so no "/", ".", "?" or "%").
  [[nodiscard]] static bool isPath(std::string_view path);

  // A picture holding both texts as given. Preconditions "a picture's key is 22 characters
  // of base64url" and "a picture's path is /api/v1/pictures/<handle>" are reported when
  // broken; the picture is built all the same.
  [[nodiscard]] static PersonPicture make(std::string key, std::string path);

  // The picture of a JSON object whose "key" passes isKey and whose "url" (the path)
  // passes isPath; none for anything else. Other members are ignored.
  [[nodiscard]] static std::optional<PersonPicture> read(JSONValueRef json);

  // The same key with the path routePrefix followed by the key (checked as make does).
  [[nodiscard]] PersonPicture byKey() const;

  // The address on `server` of the image in `size`: the path, "/", the size's raw value.
  // Throws UnexpectedFailure, after reporting "a picture's path is /api/v1/pictures/<handle>",
  // for a path that breaks isPath, so a picture built against the rules never addresses
  // another route. Postcondition "the image is on the server signed in to".
  [[nodiscard]] std::string url(const VeltoServer& server, PictureSize size) const;

  friend bool operator==(const PersonPicture&, const PersonPicture&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::PersonPicture> {
  std::size_t operator()(const velto::PersonPicture& picture) const noexcept {
    const std::size_t seed = std::hash<std::string>{}(picture.key);
    return seed ^ (std::hash<std::string>{}(picture.path) + 0x9e3779b97f4a7c15ULL + (seed << 6) +
                   (seed >> 2));
  }
};

#endif  // VELTO_CLIENT_PEOPLE_PERSON_PICTURE_H_
