// DefaultConversation: the answer of the tool that names the person's default
// conversation, decoded as a whole from its keyed form.
//
// Not for calling the tool.
#ifndef VELTO_CLIENT_CONVERSATIONS_DEFAULT_CONVERSATION_H_
#define VELTO_CLIENT_CONVERSATIONS_DEFAULT_CONVERSATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The default conversation; compared field by field. Decoded with the keys
// "conversationId" (required text), "activeConversationId" (text or null) and
// "activeTurnId" (any JSON value); other keys are ignored, and a missing
// "conversationId" or a value of another kind fails the decoding. A plain value.
struct DefaultConversation {
  // The tool that answers with it.
  static constexpr std::string_view tool = "velto_conversation_default";

  std::string conversationId;                       // the default conversation
  std::optional<std::string> activeConversationId;  // the conversation active now
  std::optional<JSONValue> activeTurnId;            // the active turn, as the server sent it

  friend bool operator==(const DefaultConversation&, const DefaultConversation&) = default;
};

VELTO_STORED_FIELDS(DefaultConversation, conversationId, activeConversationId, activeTurnId)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_DEFAULT_CONVERSATION_H_
