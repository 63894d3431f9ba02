// ChatMoveRequest: where ChatAPI::move places a sidebar row, built with designated
// initialisers:
// `chat.move({.row = key, .to = DirectorySectionKey::pinned(), .before = DirectoryBefore::end(),
//             .operationID = op})`.
//
// Not the operation itself (ChatAPI::move), whose comment says what each member means.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_MOVE_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_MOVE_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "client/directory/directory_layout_change.h"
#include "client/directory/directory_section.h"

namespace velto {

// The arguments of ChatAPI::move, by name; `row`, `to`, `before` and `operationID` are
// required. A plain value.
struct ChatMoveRequest {
  std::string row;
  DirectorySectionKey to;
  DirectoryBefore before;
  std::optional<std::vector<std::string>> shown = std::nullopt;
  std::optional<std::string> expectedVersion = std::nullopt;
  std::string operationID;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_MOVE_REQUEST_H_
