// ConversationOpenContext: what the read that gave a window asked for, which
// ConversationOpen::read checks the window against, built with designated initialisers:
// `ConversationOpen::read(snapshot, {.journalCursor = 7, .target = id, .limit = 50,
//                                    .access = ConversationOpenAccess::live})`.
//
// Not the window itself (conversation_open.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_CONTEXT_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_CONTEXT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/conversations/conversation_open_access.h"

namespace velto {

// The inputs of ConversationOpen::read besides the snapshot, by name; all but
// `discussionID` are required. A plain value.
struct ConversationOpenContext {
  std::int64_t journalCursor;
  std::string target;
  std::optional<std::string> discussionID = std::nullopt;
  std::int64_t limit;
  ConversationOpenAccess access;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_CONTEXT_H_
