// The snapshot fold of a thread page: one raw snapshot message merged with the held page's
// copy, for the page's readers (ThreadPage::readSnapshot) and their tests; apart from
// thread_page.h so that every file that reads a page does not pay for the hash tables.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_THREAD_SNAPSHOT_CONTEXT_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_THREAD_SNAPSHOT_CONTEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "client/conversations/thread_message.h"
#include "client/core/json_value.h"

namespace velto::conversations_internal {

// What a snapshot fold works against: the held page's message ids and messages by id.
struct SnapshotContext {
  bool shared = false;        // which reader reads the snapshot's messages
  bool heldOnly = false;      // only messages the held page has are wanted
  const std::unordered_set<std::string>* heldIDs = nullptr;
  std::optional<std::int64_t> reactionCursor;  // the snapshot's reaction cursor
  const std::unordered_map<std::string, ThreadMessage>* held = nullptr;
};

// One raw snapshot message (snake_case keys) folded for the refreshed page: its keys
// rewritten to camelCase and read with the page's reader; none when it does not read or,
// held-only, when its id is not held. It takes the snapshot's reaction cursor; a message
// the page holds is rebuilt from both copies so that what the snapshot does not carry
// (images, the directed part, communication, evidence) survives and the human receipts
// of both are merged. Never throws.
[[nodiscard]] std::optional<ThreadMessage> mergeSnapshotMessage(const JSONValue& raw,
                                                                const SnapshotContext& context);

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_THREAD_SNAPSHOT_CONTEXT_H_
