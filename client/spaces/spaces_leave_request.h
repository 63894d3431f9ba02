// SpacesLeaveRequest: how SpacesAPI::leave leaves or closes a space, built with designated
// initialisers:
// `spaces.leave({.spaceID = id, .close = true})`.
//
// Not the operation itself (SpacesAPI::leave), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_LEAVE_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_LEAVE_REQUEST_H_

#include <string>

namespace velto {

// The arguments of SpacesAPI::leave, by name; `spaceID` is required. A plain value.
struct SpacesLeaveRequest {
  std::string spaceID;
  bool close = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_LEAVE_REQUEST_H_
