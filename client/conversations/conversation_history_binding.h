// ConversationHistoryBinding: ties a history read or a send to the authority it happens
// under: the authority's incarnation and space, the viewer copy's conversation and the
// space discussion, with the JSON form it travels in to Core.
//
// Not the authority itself (conversation_history_authority.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_BINDING_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_BINDING_H_

#include <optional>
#include <string>

#include "client/conversations/conversation_history_authority.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One binding; compared field by field. Stored with the field names as keys; incarnation
// and conversationID required, the rest optional. A plain value, safe to share between
// threads when not modified.
struct ConversationHistoryBinding {
  std::string incarnation;                  // the authority's incarnation
  std::string conversationID;               // the viewer copy's id, as the caller gave it
  std::optional<std::string> discussionID;  // the space discussion; none for the main one
  std::optional<std::string> spaceID;       // the authority's space

  // The binding of `authority` for the copy `conversationID` and the discussion
  // `discussionID`, ids kept exactly as given. Preconditions "a signed current viewer copy"
  // (the authority has no departure and the conversation id is a UUID) and "a named
  // discussion or Main" (the discussion id is absent or a UUID) are reported when broken;
  // the binding is made all the same, so callers check their ids first.
  [[nodiscard]] static ConversationHistoryBinding make(
      const ConversationHistoryAuthority& authority, std::string conversationID,
      std::optional<std::string> discussionID);

  // The form sent to Core: exactly {"incarnation", "conversation_id", "discussion_id",
  // "space_id"}, the last two JSON null when absent.
  [[nodiscard]] JSONValue wire() const;

  friend bool operator==(const ConversationHistoryBinding&,
                         const ConversationHistoryBinding&) = default;
};

VELTO_STORED_FIELDS(ConversationHistoryBinding, incarnation, conversationID, discussionID, spaceID)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_BINDING_H_
