// ChatRequestStop and ChatRequestsCleared: what the server answers when a person stops one
// request of a conversation or space, or every request there at once.
//
// Not for the operations themselves: ChatAPI::stopRequest, askOwner, retryRequest,
// chooseRequestTask and stopAllRequests.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_REQUEST_CONTROL_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_REQUEST_CONTROL_H_

#include <optional>
#include <string>
#include <vector>

namespace velto {

// The outcome of stopping one request; compared field by field.
struct ChatRequestStop {
  bool stopped = false;                  // whether the request was stopped
  std::optional<std::string> delegated;  // what the server handed on, trimmed; none when blank

  friend bool operator==(const ChatRequestStop&, const ChatRequestStop&) = default;
};

// The outcome of stopping every request of a place; compared field by field.
struct ChatRequestsCleared {
  std::vector<std::string> stopped;    // the texts the server listed as stopped, as sent
  std::vector<std::string> delegated;  // the texts it listed as handed on, as sent

  friend bool operator==(const ChatRequestsCleared&, const ChatRequestsCleared&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_REQUEST_CONTROL_H_
