// SpacesListRequest: which spaces SpacesAPI::list lists, built with designated initialisers:
// `spaces.list({.tag = "garden", .working = true})`.
//
// Not the operation itself (SpacesAPI::list), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_LIST_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_LIST_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::list, by name; every member may be left out. A plain value.
struct SpacesListRequest {
  std::optional<std::string> tag = std::nullopt;
  bool working = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_LIST_REQUEST_H_
