// ChatSearchHit and ChatSearchPage: the hits of a search over the person's conversations,
// each naming one message, where it lies and the words that matched; the reader of one hit
// of the server's answer; and a saved hit made from a message of a page.
//
// Not for running the search: ChatAPI::search calls the server and reads its page.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_SEARCH_HIT_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_SEARCH_HIT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/thread_message.h"
#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One hit, identified by `messageID` in lists; compared field by field.
struct ChatSearchHit {
  // A half-open range of positions in the snippet: start included, end excluded.
  struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };

  std::string conversationID;               // the conversation of the message
  std::optional<std::string> sharedID;      // the shared conversation, for a shared hit
  std::optional<std::string> spaceID;       // the space, for a hit in a space
  std::optional<std::string> discussionID;  // the discussion within the conversation
  std::optional<std::string> threadRootID;  // the root of the message's thread
  std::string messageID;                    // the message
  std::optional<Date> at;                   // when it was written
  std::string who;                          // who wrote it, in words
  std::string snippet;                      // the words shown for the hit
  std::vector<Range> highlights;            // the parts of the snippet to highlight

  // The word for a message with neither agent nor author name.
  static constexpr std::string_view someone = "Someone";
  // The most highlight items read from one hit.
  static constexpr std::int64_t maximumHighlights = 1'000;

  // One hit of a search answer (camelCase keys only; texts through JSONValue::readText);
  // none unless it is a non-empty object with a "conversationId", a "messageId" and a
  // "snippet" object whose "text" is a non-empty string (kept untrimmed). `at` is read
  // only from a string; `who` is "agent"."name", else "author"."name", else "Someone".
  // Of the first 1,000 items of "snippet"."highlights", a range start..<end is kept when
  // both read as whole numbers (readInt) and 0 <= start <= end <= the snippet's Unicode
  // scalars; the rest are dropped. Never throws.
  [[nodiscard]] static std::optional<ChatSearchHit> read(JSONValueRef json);

  // A saved hit of `message`: its id and time, `who` its agent, else its author's name,
  // else "Someone"; no shared id and no highlights. Precondition "a saved hit identifies its
  // message and words" (conversation id, message id and snippet not empty) is reported when
  // broken; the hit is still made.
  [[nodiscard]] static ChatSearchHit saved(const ThreadMessage& message, std::string conversationID,
                                           std::optional<std::string> discussionID,
                                           std::optional<std::string> spaceID,
                                           std::string snippet,
                                           std::optional<std::string> threadRootID);

  friend bool operator==(const ChatSearchHit&, const ChatSearchHit&) = default;
};

// One page of hits; compared field by field.
struct ChatSearchPage {
  std::vector<ChatSearchHit> hits;
  std::optional<std::string> next;    // the cursor of the next page; none on the last
  std::optional<std::int64_t> total;  // the number of hits in all pages, when given

  friend bool operator==(const ChatSearchPage&, const ChatSearchPage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_SEARCH_HIT_H_
