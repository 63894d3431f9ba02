// ChatThreadRequest: which page of a conversation's history ChatAPI::thread reads, built
// with designated initialisers: `chat.thread({.conversationID = id, .limit = 50})`.
//
// Not the page (thread_page.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_THREAD_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_THREAD_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One page of history. `conversationID` is required; without `before` the newest page.
// A plain value.
struct ChatThreadRequest {
  // The conversation.
  std::string conversationID;
  // The cursor an earlier page gave: the next older page.
  std::optional<std::string> before = std::nullopt;
  // The most messages of the page, 1 to 200.
  std::optional<std::int64_t> limit = std::nullopt;
  // Only this discussion of the conversation.
  std::optional<std::string> discussionID = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_THREAD_REQUEST_H_
