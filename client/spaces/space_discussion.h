// SpaceDiscussion and SpaceDiscussions: the discussions of a space (threads of its
// conversation, each rooted at the message that started it) with the main chat's tally, and
// what a list view derives from them.
//
// Not for the messages of a discussion (space_message.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_DISCUSSION_H_
#define VELTO_CLIENT_SPACES_SPACE_DISCUSSION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_person_ref.h"
#include "client/spaces/space_tally.h"

namespace velto {

// One discussion of a space. A value; equality member by member; identified by `id`.
struct SpaceDiscussion {
  // The id of the message that started it ("rootId"); never empty.
  std::string id;
  // Never empty; "A discussion" when the server gives none.
  std::string title;
  std::optional<SpacePersonRef> startedBy;
  std::optional<Date> startedAt;
  std::optional<Date> lastAt;
  // Replies in it ("replyCount"); never negative.
  std::int64_t replies = 0;
  std::int64_t unread = 0;
  std::int64_t waiting = 0;
  bool pinned = false;
  // Left out of SpaceDiscussions::open().
  bool archived = false;

  // A discussion from its values (archived before pinned). Preconditions "a discussion has a
  // root and a name" and "counts are not negative" are reported when broken; the value is
  // built all the same.
  [[nodiscard]] static SpaceDiscussion make(std::string id, std::string title,
                                            std::optional<SpacePersonRef> startedBy,
                                            std::optional<Date> startedAt,
                                            std::optional<Date> lastAt, std::int64_t replies,
                                            std::int64_t unread, std::int64_t waiting,
                                            bool archived, bool pinned);

  // One discussion: the identifier "rootId" is required.
  [[nodiscard]] static std::optional<SpaceDiscussion> read(JSONValueRef json);

  friend bool operator==(const SpaceDiscussion&, const SpaceDiscussion&) = default;
};

// The discussions of one space with its main chat's tally. A value; equality member by
// member.
struct SpaceDiscussions {
  std::string spaceID;
  // The space's conversation (its main chat), when the server names one.
  std::optional<std::string> conversationID;
  SpaceTally mainChat;
  std::optional<Date> mainLastAt;
  // Every discussion, each root once, in the server's order.
  std::vector<SpaceDiscussion> discussions;

  // The word that names the main chat where a discussion root is expected.
  static constexpr std::string_view main = "main";

  // The list from its values. Preconditions "the discussions of a space" (`spaceID` not
  // empty) and "each discussion once" are reported when broken; the value is built all the
  // same.
  [[nodiscard]] static SpaceDiscussions make(std::string spaceID,
                                             std::optional<std::string> conversationID,
                                             SpaceTally mainChat, std::optional<Date> mainLastAt,
                                             std::vector<SpaceDiscussion> discussions);

  // The answer of velto_discussion_list for the space `spaceID` (the one used when the answer
  // names none). Throws VeltoError unreadable naming velto_discussion_list when
  // "discussions" is not an array. Discussions that do not read are dropped; repeated roots
  // keep the first.
  [[nodiscard]] static SpaceDiscussions read(JSONValueRef json, const std::string& spaceID);

  // The discussions not archived, pinned ones first, each group in list order.
  [[nodiscard]] std::vector<SpaceDiscussion> open() const;
  // The first discussion whose id is exactly `rootID`.
  [[nodiscard]] std::optional<SpaceDiscussion> discussion(std::string_view rootID) const;
  // For "main", the main chat's waiting count; else the found discussion's, 0 when none.
  [[nodiscard]] std::int64_t waiting(std::string_view place) const;

  friend bool operator==(const SpaceDiscussions&, const SpaceDiscussions&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_DISCUSSION_H_
