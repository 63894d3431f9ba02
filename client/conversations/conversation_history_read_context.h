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
#include <memory>
#include <optional>
#include <string>

#include "client/conversations/conversation_history_selection.h"
#include "client/conversations/conversation_open_access.h"
#include "client/core/clock.h"

namespace velto {

// The inputs of ConversationHistoryRead::read besides the answer, by name; all but
// `discussionKey` and `clock` are required. A plain value; copies share the clock.
struct ConversationHistoryReadContext {
  std::string account;
  std::string target;
  std::optional<std::string> discussionKey = std::nullopt;
  std::int64_t limit;
  ConversationOpenAccess access;
  ConversationHistorySelection selection;
  std::int64_t receivedBytes;
  std::shared_ptr<const Clock> clock = Clock::system();
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_CONTEXT_H_
