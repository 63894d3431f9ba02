// ChangeFeedFrame: the data of one event of the conversation change feed: the cursor the
// feed resumes after, and the entries that name what changed (or the mark that a snapshot
// is needed instead).
//
// Not for opening the feed (ChatAPI::historyEvents) nor for what the host app refreshes.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHANGE_FEED_FRAME_H_
#define VELTO_CLIENT_CONVERSATIONS_CHANGE_FEED_FRAME_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/change_feed_entry.h"
#include "client/core/json_value.h"

namespace velto {

// One frame. A plain value, safe to share between threads when not modified.
struct ChangeFeedFrame {
  std::string cursor;                    // the resume point, a feed cursor
  std::vector<ChangeFeedEntry> entries;  // in Core's order, at most 200
  bool snapshotRequired = false;         // a snapshot is needed; no entries then

  // The most changes a frame holds, and the longest cursor in bytes.
  static constexpr std::size_t maximumEntries = 200;
  static constexpr std::size_t maximumCursorBytes = 4096;

  // The frame of one event's data and its id. Throws VeltoError unreadable "change feed
  // frame" unless "schema_version" is the whole number 1 and the cursor ("cursor" when a
  // string, else the event id) is a feed cursor equal to the event id when one is given;
  // and "change feed frame bounds" unless "snapshot_required" is true or "changes" is an
  // array of at most 200 elements. Changes that are no entry are dropped.
  [[nodiscard]] static ChangeFeedFrame read(JSONValueRef json,
                                            std::optional<std::string_view> eventID);

  // Whether `text` is a feed cursor: 1 to 4096 bytes, an ASCII digit first, and only ASCII
  // digits, ",", "/" and ":" (so it is also safe as a header value).
  //   "0" and "12:7/3,4" are cursors;  "", "a1", "1 2", "1.5" and "+1" are not
  [[nodiscard]] static bool isCursor(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHANGE_FEED_FRAME_H_
