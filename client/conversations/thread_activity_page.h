// ThreadActivityPage: a page of an assistant turn's steps, oldest first, with the cursor of
// the page before it.
//
// Not for fetching pages (ChatAPI::turnActivity) or for one step (thread_activity_entry.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_ACTIVITY_PAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_ACTIVITY_PAGE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/conversations/thread_activity_entry.h"
#include "client/core/json_value.h"

namespace velto {

// One page; compared field by field. A plain value, safe to share between threads when not
// modified.
struct ThreadActivityPage {
  std::vector<ThreadActivityEntry> entries;  // increasing seq, no two equal
  std::optional<std::string> before;         // the cursor of the next older page; none at the oldest

  // The page of `items` (each read by ThreadActivityEntry::read, unreadable ones dropped,
  // the first of each seq kept) sorted by seq, with `before` unchanged. Postcondition
  // "oldest first". Never throws.
  [[nodiscard]] static ThreadActivityPage read(std::span<const JSONValue> items,
                                               std::optional<std::string> before);

  friend bool operator==(const ThreadActivityPage&, const ThreadActivityPage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_ACTIVITY_PAGE_H_
