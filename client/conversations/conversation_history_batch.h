// ConversationHistoryBatch: one batch of a viewer copy's durable history in Core's
// "history-v1" projection (a snapshot, a run of journal events, or "unchanged"), and how it
// is applied to the page the host app stored for the copy: events at or below the page's
// position are skipped, the rest change the page, and the result is cut to the reading
// window. Applying is all or nothing.
//
// Not for fetching batches (ChatAPI::readHistory) nor for storing pages.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_BATCH_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "client/conversations/thread_page.h"
#include "client/core/json_value.h"

namespace velto {

// One batch as read; no equality. A plain value, safe to share between threads.
struct ConversationHistoryBatch {
  JSONValue value;        // the whole batch object as Core sent it
  std::int64_t cursor = 0;  // the batch's position, 0 or more: the page stands here after it
  bool more = false;      // Core holds more changes after this batch ("has_more")
  bool current = true;    // the viewer's access to the copy is still current
  bool snapshot = false;  // mode "snapshot"

  // The most events of one batch and messages of one snapshot.
  static constexpr std::size_t maximumEvents = 200;
  static constexpr std::size_t maximumSnapshotMessages = 200;
  // The largest reading window.
  static constexpr std::int64_t maximumLimit = 500;

  // The name of the unreadable failure of read().
  static constexpr std::string_view unreadableBatch = "conversation history batch";

  // Reads a batch: "schema_version" 1, "projection" "history-v1", a decimal "cursor" (text,
  // or a whole number below 9e15) not negative, a boolean "has_more", at most 200 "events",
  // a "mode" of "snapshot", "changes" or "unchanged" ("unchanged" without events or more; a
  // "snapshot" object of at most 200 messages for "snapshot"). Current unless the top-level
  // or the snapshot's "current" is false. Throws VeltoError unreadable "conversation
  // history batch" otherwise.
  [[nodiscard]] static ConversationHistoryBatch read(const JSONValue& json);

  // The page after this batch, built anew from `stored` (the page the host app keeps for
  // the copy `conversationID`, a UUID) and cut to its last `limit` (1 to 500) messages
  // unless `preserveExpanded`. Events at or below the stored page's cursor are skipped; the
  // result stands at this batch's cursor and carries no turns, work or authority.
  // Throws UnexpectedFailure for a limit or id outside its rule; VeltoError not_found
  // "Access to this conversation ended." for a batch that is not current; VeltoError
  // unreadable naming what could not be applied ("history without a stored baseline",
  // "history event", "history message", "history deletion", "history routing fact",
  // "history window invalidated", "unsupported durable history event", "history snapshot
  // identities", "history snapshot presentation"). Never changes `stored`.
  [[nodiscard]] ThreadPage applying(const std::optional<ThreadPage>& stored,
                                    std::string_view conversationID, bool shared,
                                    std::int64_t limit, bool preserveExpanded) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_BATCH_H_
