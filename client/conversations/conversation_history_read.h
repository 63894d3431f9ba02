// ConversationHistoryRead: one checked history read of a viewer copy: the copy it came from,
// the authority accepted with it, its two journal positions, and what it carries (an opened
// window or a batch of durable changes). Its reader refuses any answer that does not
// describe exactly what was asked for.
//
// Not the request (ChatAPI::readHistory) nor applying a batch (ConversationHistoryBatch).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/conversations/conversation_history_authority.h"
#include "client/conversations/conversation_history_batch.h"
#include "client/conversations/conversation_history_read_context.h"
#include "client/conversations/conversation_history_selection.h"
#include "client/conversations/conversation_open.h"
#include "client/conversations/conversation_open_access.h"
#include "client/core/json_value.h"

namespace velto {

// One read; no equality. A plain value, safe to share between threads.
struct ConversationHistoryRead {
  // What the read carries: an opened window, or the durable changes after a position.
  using Content = std::variant<ConversationOpen, ConversationHistoryBatch>;

  std::string conversationID;               // the copy read, a lower-case UUID
  std::optional<std::string> sharedID;      // its shared conversation, a lower-case UUID
  ConversationHistoryAuthority authority;   // accepted with this read
  std::int64_t target = 0;                  // the answer's "history_cursor"
  std::int64_t cursor = 0;                  // the answer's "cursor"
  std::int64_t receivedBytes = 0;           // the answer body's length as it arrived
  bool pending = false;                     // "pending" when a boolean
  std::optional<std::string> resetReason;   // "reset_reason" when a string
  Content content;

  // The largest journal position: 2^53 - 1.
  static constexpr std::int64_t maximumPosition = 9'007'199'254'740'991;
  // The longest incarnation, in UTF-8 bytes.
  static constexpr std::size_t maximumIncarnation = 512;

  // The names of the unreadable failures of read().
  static constexpr std::string_view unreadableScope = "conversation history scope";
  static constexpr std::string_view unreadableIdentity = "conversation history identity";
  static constexpr std::string_view unreadableExpiry = "conversation authorization expiry";
  static constexpr std::string_view unreadableDeparture = "conversation departure witness";
  static constexpr std::string_view unreadableAlias = "conversation history alias";
  static constexpr std::string_view unreadableResume = "conversation history resume";
  static constexpr std::string_view unreadableWindow = "conversation history window";
  static constexpr std::string_view unreadableSnapshot = "conversation history snapshot";

  // A journal position: a whole number below 9e15 or a decimal text with an optional sign,
  // 0 to 2^53 - 1; none for anything else.
  [[nodiscard]] static std::optional<std::int64_t> position(JSONValueRef value);

  // Reads `answer` to the read of the context's `target` for `account`, in the discussion
  // `discussionKey` (lower case, none for the main one), at most `limit` messages, with
  // `access` and `selection`; `receivedBytes` is the body's length. The authority is
  // accepted at `clock`'s wall time and uptime. Checks run in order and the first that fails throws
  // VeltoError unreadable with its name (the unreadable* constants); the window and batch
  // readers' failures pass through unchanged.
  [[nodiscard]] static ConversationHistoryRead read(const JSONValue& answer,
                                                    const ConversationHistoryReadContext& context);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_READ_H_
