// SpacePersonRef: a person named inside an answer of the spaces tools (the author of a
// message, who asks or offers, who brought a cap in), with its reader.
//
// Not for the members of a space (space_detail.h) nor for contacts.
#ifndef VELTO_CLIENT_SPACES_SPACE_PERSON_REF_H_
#define VELTO_CLIENT_SPACES_SPACE_PERSON_REF_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"
#include "client/spaces/space_words.h"

namespace velto {

// A person named in a space answer. A value; equality member by member; safe to share
// between threads.
struct SpacePersonRef {
  // The person's user id as the server wrote it; not checked as an identifier.
  std::optional<std::string> userID;
  // The name to show; never empty.
  std::string name;
  // The person's picture handle.
  std::optional<PersonPicture> picture;

  // The word that names a person the answer does not name.
  static constexpr std::string_view someoneName = space_words::someone;

  // A person from the three values unchanged. Precondition "a person is named" (`name` not
  // empty) is reported when broken; the value is built all the same.
  [[nodiscard]] static SpacePersonRef make(std::optional<std::string> userID, std::string name,
                                           std::optional<PersonPicture> picture);
  // A person with no user id and no picture, named `name` ("Someone" by default).
  [[nodiscard]] static SpacePersonRef someone(std::string_view name = someoneName);

  // The person of a JSON object whose "name" reads as text: "userId" as any text, "picture"
  // through PersonPicture::read. None for anything else.
  [[nodiscard]] static std::optional<SpacePersonRef> read(JSONValueRef json);
  // read(json), or someone() when it gives none.
  [[nodiscard]] static SpacePersonRef readOrSomeone(JSONValueRef json);

  friend bool operator==(const SpacePersonRef&, const SpacePersonRef&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_PERSON_REF_H_
