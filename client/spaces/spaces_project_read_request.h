// SpacesProjectReadRequest: what SpacesAPI::projectRead reads, built with designated initialisers:
// `spaces.projectRead({.tool = t, .spaceID = id})`.
//
// Not the operation itself (SpacesAPI::projectRead), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_PROJECT_READ_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_PROJECT_READ_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::projectRead, by name; `tool` and `spaceID` are required. A plain
// value.
struct SpacesProjectReadRequest {
  std::string tool;
  std::string spaceID;
  std::optional<std::string> connectionID = std::nullopt;
  std::optional<std::string> cursor = std::nullopt;
  std::optional<std::string> handle = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_PROJECT_READ_REQUEST_H_
