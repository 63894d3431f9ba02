// SpaceCountRow: the counts of one space (the space as a whole, its main chat and each
// discussion) as velto_space_counts lists them, with its reader and the local read mark.
// Shared with the directory.
//
// Not for the totals of the whole answer (space_counts.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_COUNT_ROW_H_
#define VELTO_CLIENT_SPACES_SPACE_COUNT_ROW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/spaces/space_tally.h"
#include "client/spaces/space_words.h"

namespace velto {

// The tally of one discussion of a space. A value; equality member by member; identified by
// `id`; safe to share between threads.
struct SpaceDiscussionTally {
  // The discussion's root message id; never empty.
  std::string id;
  // The discussion's title; never empty.
  std::string title;
  // Its counts.
  SpaceTally tally;

  // The title given to a discussion the server names none.
  static constexpr std::string_view untitled = space_words::untitledDiscussion;

  // A discussion tally from its values unchanged. Precondition "a discussion has a root and
  // a name" is reported when broken; the value is built all the same.
  [[nodiscard]] static SpaceDiscussionTally make(std::string id, std::string title,
                                                 SpaceTally tally);

  friend bool operator==(const SpaceDiscussionTally&, const SpaceDiscussionTally&) = default;
};

// The counts of one space. A value; equality member by member; identified by `id`; safe to
// share between threads.
struct SpaceCountRow {
  // The space's id; never empty.
  std::string id;
  // The space's name; never empty.
  std::string name;
  // The id of the space's conversation.
  std::optional<std::string> conversationID;
  // The counts of the space as a whole.
  SpaceTally tally;
  // The counts of the space's main chat.
  SpaceTally mainChat;
  // The counts of each discussion, in answer order, each id once.
  std::vector<SpaceDiscussionTally> discussions;
  // How many management items wait for the person; never negative.
  std::int64_t manageWaiting = 0;

  // A row from its values unchanged. Preconditions "a space has an id and a name", "each
  // discussion once" and "a count" (`manageWaiting` not negative) are reported when broken;
  // the row is built all the same.
  [[nodiscard]] static SpaceCountRow make(std::string id, std::string name,
                                          std::optional<std::string> conversationID,
                                          SpaceTally tally, SpaceTally mainChat,
                                          std::vector<SpaceDiscussionTally> discussions,
                                          std::int64_t manageWaiting);

  // One element of "bySpace": the identifier of "spaceId" (no other key) and the text of
  // "name" are required. The row's own tally sits beside "spaceId"; "mainChat" is a tally;
  // each discussion needs an identifier "rootId" (title "A discussion" when none), its tally
  // beside it, first of each root kept; "manage"."waiting" is a count.
  [[nodiscard]] static std::optional<SpaceCountRow> read(JSONValueRef json);

  // Whether anything was ever said: a discussion, or a lastAt on the row or its main chat.
  [[nodiscard]] bool spoken() const;
  // For "main", the main chat's waiting count; else the waiting count of the first
  // discussion whose id is `place`, 0 when none is.
  [[nodiscard]] std::int64_t waiting(std::string_view place) const;
  // A copy with every unread count (the row's, the main chat's, each discussion's) set to 0;
  // waiting counts, previews and times kept. Nothing is sent to the server.
  [[nodiscard]] SpaceCountRow markingRead() const;

  friend bool operator==(const SpaceCountRow&, const SpaceCountRow&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_COUNT_ROW_H_
