// ChatSearchRequest: what one page of a search of the person's conversations asks for
// (ChatAPI::search), built with designated initialisers: `chat.search({.words = "plan"})`.
//
// Not the hits (chat_search_hit.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_SEARCH_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_SEARCH_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One search page. `words` is required; the rest narrow or page the search when given.
// A plain value.
struct ChatSearchRequest {
  // What to find: not blank once trimmed, at most 200 characters, sent untrimmed.
  std::string words;
  // Only within this conversation.
  std::optional<std::string> conversationID = std::nullopt;
  // Only within this discussion of the conversation (needs conversationID).
  std::optional<std::string> discussionID = std::nullopt;
  // The cursor ("next") an earlier page gave.
  std::optional<std::string> cursor = std::nullopt;
  // The most hits of the page, 1 to 50.
  std::optional<std::int64_t> limit = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_SEARCH_REQUEST_H_
