// ConversationOpenAccess: which copy of a conversation a history or media read opens: the one
// the viewer may see now, or what they retained of one they left. Sent as the query item
// "access".
//
// Not the reads themselves (ChatAPI::readHistory, ChatAPI::conversationMedia).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_ACCESS_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_ACCESS_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// "live": the conversation as the viewer may see it now (a copy no longer current is
// refused); "retained": what the viewer retained of it.
enum class ConversationOpenAccess { live, retained };

template <>
struct RawValues<ConversationOpenAccess> {
  static constexpr std::array values{RawCase{ConversationOpenAccess::live, "live"},
                                     RawCase{ConversationOpenAccess::retained, "retained"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_ACCESS_H_
