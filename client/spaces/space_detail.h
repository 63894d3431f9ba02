// SpaceDetail: everything shown about one space (velto_space_show): the person's standing,
// members, caps, proposals, offers, invitations, tags, the caps built on it, its drafts and
// its shelf; with SpaceMember, SpaceInvite, SpaceShelf, SpaceBuiltCap and SpaceDraft and
// their readers.
//
// Not for the list of spaces (space_summary.h) nor the people page of a space.
#ifndef VELTO_CLIENT_SPACES_SPACE_DETAIL_H_
#define VELTO_CLIENT_SPACES_SPACE_DETAIL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"
#include "client/spaces/space_cap.h"
#include "client/spaces/space_request.h"

namespace velto {

// One member of a space. A value; equality member by member; identified by `id`.
struct SpaceMember {
  // The member's user id; never empty.
  std::string id;
  // "Someone" when the answer gives none.
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> org;
  bool admin = false;
  bool you = false;
  // The member's cap count; never negative.
  std::int64_t caps = 0;
  bool guest = false;
  std::optional<PersonPicture> picture;

  // A member from its values. Preconditions "a member has an id and a name" and "a count"
  // are reported when broken; the member is built all the same.
  [[nodiscard]] static SpaceMember make(SpaceMember fields);
  // One member: the identifier "userId" is required; `admin` only for a "role" string that
  // is exactly "admin".
  [[nodiscard]] static std::optional<SpaceMember> read(JSONValueRef json);

  friend bool operator==(const SpaceMember&, const SpaceMember&) = default;
};

// An invitation sent to an email address. A value; identified by `id`.
struct SpaceInvite {
  std::string id;
  std::string email;
  // The email when no name was given.
  std::string name;

  // An invitation; an empty `name` becomes the email. Precondition "an invitation to an
  // email" (`id` and `email` not empty) is reported when broken.
  [[nodiscard]] static SpaceInvite make(std::string id, std::string email, std::string name);
  // One invitation: the identifier "id" and the text "email" are required.
  [[nodiscard]] static std::optional<SpaceInvite> read(JSONValueRef json);

  friend bool operator==(const SpaceInvite&, const SpaceInvite&) = default;
};

// The space's shelf setting. A value.
struct SpaceShelf {
  bool on = false;
  // The organization the shelf names; never empty.
  std::string org;

  // Precondition "a shelf names its organization" is reported when broken.
  [[nodiscard]] static SpaceShelf make(bool on, std::string org);
  // An object whose "on" is a boolean and whose "org" reads as text; none otherwise.
  [[nodiscard]] static std::optional<SpaceShelf> read(JSONValueRef json);

  friend bool operator==(const SpaceShelf&, const SpaceShelf&) = default;
};

// A cap built on the space. A value; identified by `id`.
struct SpaceBuiltCap {
  std::string id;
  // "A cap" when the answer gives none.
  std::string title;
  std::optional<std::string> label;
  // "active" when the answer gives none.
  std::string state;
  std::vector<std::string> calls;
  // The program the cap names, by its id.
  std::optional<std::string> proxyID;

  // Preconditions "a cap has an id and a title" and "a program, when named, by its id" are
  // reported when broken.
  [[nodiscard]] static SpaceBuiltCap make(std::string id, std::string title,
                                          std::optional<std::string> label, std::string state,
                                          std::vector<std::string> calls,
                                          std::optional<std::string> proxyID);
  // One built cap: the identifier "capId" is required.
  [[nodiscard]] static std::optional<SpaceBuiltCap> read(JSONValueRef json);

  friend bool operator==(const SpaceBuiltCap&, const SpaceBuiltCap&) = default;
};

// A draft of the space. A value; identified by `id`.
struct SpaceDraft {
  // The id of the draft's version.
  std::string id;
  // "A proxy" when the answer gives none.
  std::string title;
  // At least 1.
  std::int64_t version = 1;
  // "draft" when the answer gives none.
  std::string status;

  // Preconditions "a draft has an id and a title" and "versions count from 1" are reported
  // when broken.
  [[nodiscard]] static SpaceDraft make(std::string id, std::string title, std::int64_t version,
                                       std::string status);
  // One draft: the identifier "versionId" is required; a "version" below 1 or unreadable
  // is 1.
  [[nodiscard]] static std::optional<SpaceDraft> read(JSONValueRef json);

  friend bool operator==(const SpaceDraft&, const SpaceDraft&) = default;
};

// Everything shown about one space. A value; equality member by member.
struct SpaceDetail {
  std::string id;
  std::string name;
  std::optional<std::string> about;
  std::optional<std::string> runBy;
  std::optional<std::string> role;
  bool oversees = false;
  bool inSpace = true;
  // Each id once.
  std::vector<SpaceMember> members;
  // Each id once.
  std::vector<SpaceCap> caps;
  std::vector<SpaceProposal> proposals;
  std::vector<SpaceOffer> offers;
  std::vector<SpaceInvite> invites;
  std::optional<std::string> conversationID;
  std::optional<std::string> conversationCapID;
  std::optional<std::string> memoryCapID;
  std::vector<std::string> tags;
  std::vector<std::string> yourTags;
  bool maySetSpaceTags = false;
  std::vector<SpaceBuiltCap> builtOn;
  std::vector<SpaceDraft> drafts;
  std::optional<SpaceShelf> shelf;
  bool mayRename = false;

  // A detail from its values. Preconditions "a space has an id and a name", "each member
  // once" and "each cap once" are reported when broken; the value is built all the same.
  [[nodiscard]] static SpaceDetail make(SpaceDetail fields);

  // The answer of velto_space_show. Throws VeltoError unreadable naming velto_space_show
  // when "space" has no "id" or "name" text. Entries that do not read are dropped; members
  // and caps keep the first of each id.
  [[nodiscard]] static SpaceDetail read(JSONValueRef json);

  // The role is exactly "admin" or the person oversees the space.
  [[nodiscard]] bool manages() const { return role == "admin" || oversees; }

  friend bool operator==(const SpaceDetail&, const SpaceDetail&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_DETAIL_H_
