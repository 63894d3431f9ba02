// StartedConversation: what the server answered when the person started a conversation
// with someone: the conversation opened, or an invitation sent instead.
//
// Not for starting the conversation; the chat operations do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_STARTED_CONVERSATION_H_
#define VELTO_CLIENT_CONVERSATIONS_STARTED_CONVERSATION_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// The answer to a start. A plain value, compared field by field; never stored.
struct StartedConversation {
  std::optional<std::string> conversationID;  // the conversation opened
  bool invited = false;                        // the person was invited instead

  // The answer of a start tool: an object whose "status" is exactly the string "invited"
  // gives invited and no id; otherwise the id is the text of "conversationId", else of
  // "capId", possibly none. Never throws.
  [[nodiscard]] static StartedConversation read(JSONValueRef json);

  friend bool operator==(const StartedConversation&, const StartedConversation&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_STARTED_CONVERSATION_H_
