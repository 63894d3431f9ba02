// ConversationHistoryReadContext: what a history read asked for and how its answer arrived,
// which ConversationHistoryRead::read checks the answer against, built with designated
// initialisers:
// `ConversationHistoryRead::read(answer, {.account = a, .target = id, .limit = 50,
//     .access = ConversationOpenAccess::live, .selection = s, .receivedBytes = n})`.
//
// Not the read itself (conversation_history_read.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_CONTEXT_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_CONTEXT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/conversations/conversation_history_selection.h"
#include "client/conversations/conversation_open_access.h"

namespace velto {

class Clock;

// The inputs of ConversationHistoryRead::read besides the answer, by name; all but
// `discussionKey` and `clock` are required. A plain value. `clock` is the caller's, read
// during the read only (null: Clock::system()).
struct ConversationHistoryReadContext {
  std::string account;
  std::string target;
  std::optional<std::string> discussionKey = std::nullopt;
  std::int64_t limit;
  ConversationOpenAccess access;
  ConversationHistorySelection selection;
  std::int64_t receivedBytes;
  const Clock* clock = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_CONTEXT_H_
