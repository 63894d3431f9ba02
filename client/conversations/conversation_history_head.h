// ConversationHistoryHead: what Core says about one viewer copy of a conversation right now:
// its history positions, whether the viewer's access is current, whether the viewer was
// admitted, and whether it holds unread messages. Read from one element of Core's list of
// heads; stored by the host app beside its stored page.
//
// Not for fetching heads (the heads route) or applying history batches.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_HEAD_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_HEAD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One head. History positions are 64-bit integers, never negative, that grow along the
// copy's durable journal. No equality. Stored with the field names as keys; sharedID,
// spaceID and admitted optional, every other key required; decoding checks only presence
// and kinds. A plain value, safe to share between threads when not modified.
struct ConversationHistoryHead {
  std::string id;                       // the viewer copy's conversation id, a lowercased UUID
  std::optional<std::string> sharedID;  // the shared conversation, a lowercased UUID
  std::optional<std::string> spaceID;   // the space whose discussion this is, as Core sent it
  bool shared = false;                  // sharedID or spaceID is present
  std::optional<bool> admitted;         // whether the viewer was admitted; none: not said
  bool current = false;                 // the viewer's access is current
  std::int64_t target = 0;              // Core's current position of the copy
  std::int64_t floor = 0;               // the lower bound of the copy's positions
  std::int64_t journalCursor = 0;       // the journal's position; never below target
  Date updatedAt = distantPast;         // when Core last changed the head; distantPast: no time
  bool unread = false;                  // the copy holds messages the viewer has not read

  // The names of the unreadable failures of read().
  static constexpr std::string_view unreadableHead = "conversation history head";
  static constexpr std::string_view unreadableJournal = "history journal bounds";
  static constexpr std::string_view unreadableSharedID = "shared history identity";

  // Reads one head from a JSON object with snake_case keys: "conversation_id" (a UUID),
  // "current" (a boolean), "cursor" (decimal text, not negative), "floor" (decimal text,
  // not negative; may be left out only when "admitted" is false and "current" is false),
  // "journal_cursor" (decimal text; the cursor when it does not read), "shared_id" (a UUID
  // or null), "space_id", "updated_at" (a time, else distantPast), "unread" and "admitted"
  // (booleans). Throws VeltoError::unreadable naming unreadableHead for a missing or bad
  // id, current flag, cursor or floor; unreadableJournal for a journal position below the
  // cursor; unreadableSharedID for a shared id that is not a UUID.
  [[nodiscard]] static ConversationHistoryHead read(JSONValueRef json);

  // A copy whose access is no longer current; with a position, target and journalCursor
  // are raised to it when lower. Precondition "an optional authoritative raw cursor" (the
  // position is absent or not negative) is reported when broken; the copy is made anyway.
  [[nodiscard]] ConversationHistoryHead revoked(std::optional<std::int64_t> position) const;
};

VELTO_STORED_FIELDS(ConversationHistoryHead, id, sharedID, spaceID, shared, admitted, current,
                    target, floor, journalCursor, updatedAt, unread)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_HEAD_H_
