// SpacesSetMemberRequest: a member SpacesAPI::setMember sets or removes, built with designated
// initialisers:
// `spaces.setMember({.spaceID = id, .userID = user, .role = "editor"})`.
//
// Not the operation itself (SpacesAPI::setMember), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_SET_MEMBER_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_SET_MEMBER_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::setMember, by name; `spaceID` and `userID` are required. A plain
// value.
struct SpacesSetMemberRequest {
  std::string spaceID;
  std::string userID;
  std::optional<std::string> role = std::nullopt;
  bool remove = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_SET_MEMBER_REQUEST_H_
