// SpacePerson: one person of a shared space as the people page of the space lists them
// (admin or member, guest, their agents, their picture, and what the asking person and they
// may ask of each other's agents), with its reader.
//
// Not the members of the space detail (SpaceMember, space_detail.h) and not a person named
// inside another answer (SpacePersonRef, space_person_ref.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_PERSON_H_
#define VELTO_CLIENT_SPACES_SPACE_PERSON_H_

#include <optional>
#include <string>
#include <vector>

#include "client/access/person_access.h"
#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

// A person of a space. A value; equality member by member; identified by `id`; safe to
// share between threads.
struct SpacePerson {
  // The person's user id; never empty.
  std::string id{};
  // The name to show; never empty ("Someone" when the server gives none).
  std::string name{};
  // The person is an admin of the space.
  bool admin = false;
  // The person is the one asking.
  bool you = false;
  // The ids of the person's agents, as the server lists them (duplicates kept).
  std::vector<std::string> agentIDs{};
  // The person is a guest in the space.
  bool guest = false;
  // The person's picture.
  std::optional<PersonPicture> picture{};
  // What the asking person and this person may ask of each other's agents; only for
  // someone else who is no guest.
  std::optional<PersonAccess> access{};

  // A person from their values unchanged. Preconditions "a person has an id and a name" and
  // "access is said only of someone else who is no guest" are reported when broken; the
  // person is made all the same.
  [[nodiscard]] static SpacePerson make(SpacePerson fields);

  // One person: an object whose "userId" is an identifier; none otherwise. "name" defaults
  // to "Someone"; `admin` only for a "role" string exactly "admin"; "you" and "guest" are
  // false unless booleans; "agentIds" keeps the elements that read as text; "access" is not
  // read for the person asking or a guest.
  [[nodiscard]] static std::optional<SpacePerson> read(JSONValueRef json);

  friend bool operator==(const SpacePerson&, const SpacePerson&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_PERSON_H_
