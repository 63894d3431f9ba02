// ConversationSyncInput: the input of the conversation sync tool (velto_conversation_sync),
// which carries every write and several reads on one conversation for one account: the
// conversation, the account, the action word and the members the action needs.
//
// Not the operations themselves (ChatAPI's sync operations) nor a reader of their answers.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_SYNC_INPUT_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_SYNC_INPUT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One input; the wire keys are the field names, and a member that is none is left out
// (never written as null). A plain value.
struct ConversationSyncInput {
  std::string conversationId{};                // as the caller gave it
  std::string expectedAccount{};               // the account the ChatAPI acts for
  std::string action{};                        // "changes", "send", "receipt", ...
  std::optional<JSONValue> payload{};          // the action's payload object
  std::optional<std::string> cursor{};         // a position in a listing or change stream
  std::optional<std::string> generation{};     // a draft generation
  std::optional<std::int64_t> after{};         // "draft_get": read after this position
  std::optional<std::string> clientMessageKey{};  // the client's key of a send
  std::optional<std::string> messageId{};      // one message
  std::optional<std::string> discussionId{};   // one discussion of the conversation
  std::optional<std::string> rows{};           // never set by this client
};

VELTO_STORED_FIELDS(ConversationSyncInput, conversationId, expectedAccount, action, payload,
                    cursor, generation, after, clientMessageKey, messageId, discussionId, rows)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_SYNC_INPUT_H_
