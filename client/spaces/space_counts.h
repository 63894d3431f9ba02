// SpaceCounts: the answer of velto_space_counts: the totals of chat, spaces and invitations,
// and one SpaceCountRow per space.
//
// Not for the rows themselves (space_count_row.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_COUNTS_H_
#define VELTO_CLIENT_SPACES_SPACE_COUNTS_H_

#include <cstdint>
#include <vector>

#include "client/core/json_value.h"
#include "client/spaces/space_count_row.h"

namespace velto {

// The counts beside the person's spaces. A value; equality member by member; safe to share
// between threads.
struct SpaceCounts {
  // Items waiting for the person in chat.
  std::int64_t chatWaiting = 0;
  // Unread messages in chat.
  std::int64_t chatUnread = 0;
  // Items waiting for the person in spaces.
  std::int64_t spacesWaiting = 0;
  // Invitations to spaces.
  std::int64_t invitations = 0;
  // One row per space, in answer order, each id once.
  std::vector<SpaceCountRow> spaces;

  // Counts from their values unchanged. Preconditions "counts are not negative" and "each
  // space once" are reported when broken; the value is built all the same.
  [[nodiscard]] static SpaceCounts make(std::int64_t chatWaiting, std::int64_t chatUnread,
                                        std::int64_t spacesWaiting, std::int64_t invitations,
                                        std::vector<SpaceCountRow> spaces);

  // The whole answer: "chat"."waiting" and "unread", "spaces"."waiting" and "invitations"
  // (counts, 0 when missing), and each "bySpace" row that reads, first of each id. Throws
  // VeltoError unreadable naming velto_space_counts when "bySpace" is not an array.
  [[nodiscard]] static SpaceCounts read(JSONValueRef json);

  // The sum of the rows' own waiting counts (not their main chats' or discussions').
  [[nodiscard]] std::int64_t requestsWaiting() const;

  friend bool operator==(const SpaceCounts&, const SpaceCounts&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_COUNTS_H_
