// The shared road of every action of the conversation sync tool: the account check, the
// call and the object check of the answer. Internal to client/conversations.
//
// Not for the argument rules of each action (their operations check those first).
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_CONVERSATION_SYNC_CALL_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_CONVERSATION_SYNC_CALL_H_

#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_sync_input.h"

namespace velto::conversations_internal {

// The words of a sync call without an account.
inline constexpr std::string_view kSyncNeedsAccount =
    "Connect an account before synchronizing this conversation.";

// Sets `input.expectedAccount` to the account of `api`, calls velto_conversation_sync (30
// seconds) and returns the answer, which is an object. Throws VeltoError unauthorized
// kSyncNeedsAccount without an expected account (nothing sent), the tool client's failures
// unchanged, and VeltoError unreadable "conversation sync response" for an answer that is
// not an object.
[[nodiscard]] JSONValue callSync(const ChatAPI& api, ConversationSyncInput input);

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_CONVERSATION_SYNC_CALL_H_
