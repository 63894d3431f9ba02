// ConversationHistorySelection: which part of a viewer copy's history a read asks for: the
// page before a point, the window around a message, the durable changes after a position
// under an authority, the newest window, or only the copy's facts.
//
// Not how a selection is checked or becomes query items (the history read does that).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_SELECTION_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_SELECTION_H_

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "client/conversations/conversation_history_authority.h"

namespace velto {

// One selection; equal when of the same case with equal payloads (authorities compare field
// by field). A plain value, safe to share between threads when not modified.
struct ConversationHistorySelection {
  // The page before a point Core gave: a position in decimal or an opaque page token.
  struct Earlier {
    std::string point;
    friend bool operator==(const Earlier&, const Earlier&) = default;
  };
  // The window around one message, named by its id (a UUID).
  struct Around {
    std::string messageID;
    friend bool operator==(const Around&, const Around&) = default;
  };
  // The durable changes after `after`, under `authority`.
  struct Changes {
    std::int64_t after = 0;
    ConversationHistoryAuthority authority;
    friend bool operator==(const Changes&, const Changes&) = default;
  };
  // The newest window.
  struct Latest {
    friend bool operator==(const Latest&, const Latest&) = default;
  };
  // Only the copy's facts, without messages.
  struct Facts {
    friend bool operator==(const Facts&, const Facts&) = default;
  };

  using Case = std::variant<Earlier, Around, Changes, Latest, Facts>;
  Case value;

  [[nodiscard]] static ConversationHistorySelection earlier(std::string point) {
    return {Earlier{std::move(point)}};
  }
  [[nodiscard]] static ConversationHistorySelection around(std::string messageID) {
    return {Around{std::move(messageID)}};
  }
  [[nodiscard]] static ConversationHistorySelection changes(
      std::int64_t after, ConversationHistoryAuthority authority) {
    return {Changes{after, std::move(authority)}};
  }
  [[nodiscard]] static ConversationHistorySelection latest() { return {Latest{}}; }
  [[nodiscard]] static ConversationHistorySelection facts() { return {Facts{}}; }

  friend bool operator==(const ConversationHistorySelection&,
                         const ConversationHistorySelection&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_SELECTION_H_
