// The one procedure behind bringing an agent into a conversation or a space and taking it
// out, shared by ChatAPI and SpacesAPI. Internal to the library.
//
// Not for reading rosters (chat_roster.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_AGENT_CHANGE_CALL_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_AGENT_CHANGE_CALL_H_

#include <optional>
#include <string_view>

#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_roster.h"
#include "client/core/tool_client.h"

namespace velto::conversations_internal {

// Brings `agent` into `place` (`bringIn`) or takes it out, naming `owner` only when taking
// someone else's agent out of a space: velto_conversation_agent_add or _remove (30 seconds).
// Throws UnexpectedFailure for a broken rule before anything is sent; VeltoError unreadable
// naming the tool when "added"/"removed" is not a boolean or the roster does not read; and
// the tool client's failures unchanged.
[[nodiscard]] ChatAgentChange changeAgent(const ToolClient& tools, const ChatAgentRef& agent,
                                          const ChatAgentPlace& place,
                                          std::optional<std::string_view> owner, bool bringIn);

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_AGENT_CHANGE_CALL_H_
