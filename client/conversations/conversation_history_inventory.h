// ConversationHistoryInventory: one page of the heads of the person's viewer copies in
// Core's "history-v1" projection, with where the next page continues.
//
// Not for fetching it (the heads route) nor for one head (conversation_history_head.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_INVENTORY_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_INVENTORY_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/conversation_history_head.h"
#include "client/core/json_value.h"

namespace velto {

// One page of heads; no equality. A plain value.
struct ConversationHistoryInventory {
  std::vector<ConversationHistoryHead> heads;  // in Core's order, each id once, at most 200
  std::optional<std::string> next;             // where the next page continues, a UUID
  std::optional<std::string> through;          // a UUID; present whenever `next` is

  static constexpr std::size_t maximumHeads = 200;
  static constexpr std::string_view unreadableInventory = "conversation inventory";
  static constexpr std::string_view unreadableContinuation = "conversation inventory continuation";

  // Reads "schema_version" 1, "projection" "history-v1", at most 200 "conversations" (each
  // a head) and a boolean "complete", else VeltoError unreadable "conversation inventory";
  // the first head that does not read throws its own failure. Refused with "conversation
  // inventory continuation" unless the ids are distinct, "complete" is true exactly without
  // "next", and "next" (with "through") and "through" are UUIDs.
  [[nodiscard]] static ConversationHistoryInventory read(const JSONValue& json);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_INVENTORY_H_
