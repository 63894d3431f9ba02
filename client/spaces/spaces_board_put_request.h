// SpacesBoardPutRequest: the board item SpacesAPI::boardPut puts up, built with designated
// initialisers:
// `spaces.boardPut({.title = t, .why = w, .needs = n, .repository = r, .key = k})`.
//
// Not the operation itself (SpacesAPI::boardPut), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_BOARD_PUT_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_BOARD_PUT_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::boardPut, by name; `title`, `why`, `needs`, `repository` and `key`
// are required. A plain value.
struct SpacesBoardPutRequest {
  std::optional<std::string> spaceID = std::nullopt;
  std::string title;
  std::string why;
  std::string needs;
  std::string repository;
  std::string key;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_BOARD_PUT_REQUEST_H_
