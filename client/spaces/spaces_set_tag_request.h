// SpacesSetTagRequest: a tag SpacesAPI::setTag sets or removes, built with designated initialisers:
// `spaces.setTag({.spaceID = id, .tag = "home", .scope = scope})`.
//
// Not the operation itself (SpacesAPI::setTag), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_SET_TAG_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_SET_TAG_REQUEST_H_

#include <string>

#include "client/spaces/space_tag_chip.h"

namespace velto {

// The arguments of SpacesAPI::setTag, by name; `spaceID`, `tag` and `scope` are required. A plain
// value.
struct SpacesSetTagRequest {
  std::string spaceID;
  std::string tag;
  SpaceTagScope scope;
  bool remove = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_SET_TAG_REQUEST_H_
