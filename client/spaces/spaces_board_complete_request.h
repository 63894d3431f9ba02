// SpacesBoardCompleteRequest: how SpacesAPI::boardComplete completes an item, built with designated
// initialisers:
// `spaces.boardComplete({.item = i, .outcome = o, .evidence = {e}})`.
//
// Not the operation itself (SpacesAPI::boardComplete), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_BOARD_COMPLETE_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_BOARD_COMPLETE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto {

// The arguments of SpacesAPI::boardComplete, by name; `item`, `outcome` and `evidence` are
// required. A plain value.
struct SpacesBoardCompleteRequest {
  std::optional<std::string> spaceID = std::nullopt;
  std::string item;
  std::optional<std::int64_t> epoch = std::nullopt;
  std::string outcome;
  std::vector<std::string> evidence;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_BOARD_COMPLETE_REQUEST_H_
