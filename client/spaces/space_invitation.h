// SpaceInvitation and SpaceJoined: an invitation into a space that the person received, and
// where the person stands after joining a space by its link or a mailed join link.
//
// Not the invitations a space has sent (SpaceInvite in space_detail.h) and not the
// operations (SpacesAPI in spaces_api.h, space_invitation_operations.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_INVITATION_H_
#define VELTO_CLIENT_SPACES_SPACE_INVITATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// An invitation the person received. A value; equality member by member; identified by
// `id`; safe to share between threads.
struct SpaceInvitation {
  // The invitation's id, used to answer it; never empty.
  std::string id;
  // The space it invites into; never empty.
  std::string spaceID;
  // The space's name to show; "A space" when the server gives none.
  std::string spaceName;
  // What the space is for.
  std::optional<std::string> about;
  // The answer's "from" text, to show.
  std::optional<std::string> from;
  // The answer's "invitedBy" text, to show.
  std::optional<std::string> invitedBy;

  // The name of a space the answer does not name.
  static constexpr std::string_view unnamedSpace = "A space";

  // An invitation from its values unchanged. Precondition "an invitation to a named space"
  // (`id`, `spaceID` and `spaceName` not empty) is reported when broken; the value is made
  // all the same.
  [[nodiscard]] static SpaceInvitation make(std::string id, std::string spaceID,
                                            std::string spaceName,
                                            std::optional<std::string> about,
                                            std::optional<std::string> from,
                                            std::optional<std::string> invitedBy);

  // One element of the "received" list: an object whose "id" is an identifier
  // (identifierText), with the identifier of "spaceId", else of "boxId"; none without them.
  // The name is the text of "spaceName", else of "boxName", else "A space".
  [[nodiscard]] static std::optional<SpaceInvitation> read(JSONValueRef json);

  friend bool operator==(const SpaceInvitation&, const SpaceInvitation&) = default;
};

// Where the person stands in a space after joining it. A value; equality member by member.
struct SpaceJoined {
  // The server's word for the outcome; "joined" when the person is now in the space.
  std::string status;
  // The space's id.
  std::string spaceID;

  // The word of a person now in the space.
  static constexpr std::string_view joined = "joined";

  // The outcome from its values unchanged. Precondition "where the person stands, in a
  // space" (both not empty) is reported when broken; the value is made all the same.
  [[nodiscard]] static SpaceJoined make(std::string status, std::string spaceID);

  friend bool operator==(const SpaceJoined&, const SpaceJoined&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_INVITATION_H_
