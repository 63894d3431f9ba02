// ThreadPage::SnapshotContext: what a snapshot fold (ThreadPage::mergeSnapshotMessage) works
// against, for the page's readers and their tests; apart from thread_page.h so that every
// file that reads a page does not pay for the hash tables.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_THREAD_SNAPSHOT_CONTEXT_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_THREAD_SNAPSHOT_CONTEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "client/conversations/thread_message.h"
#include "client/conversations/thread_page.h"

namespace velto {

// The held page's message ids and messages by id.
struct ThreadPage::SnapshotContext {
  bool shared = false;        // which reader reads the snapshot's messages
  bool heldOnly = false;      // only messages the held page has are wanted
  const std::unordered_set<std::string>* heldIDs = nullptr;
  std::optional<std::int64_t> reactionCursor;  // the snapshot's reaction cursor
  const std::unordered_map<std::string, ThreadMessage>* held = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_THREAD_SNAPSHOT_CONTEXT_H_
