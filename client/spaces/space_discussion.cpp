// The discussions of a space, their readers and what a list view derives from them.
#include "client/spaces/space_discussion.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

// Shared by the reader, which drops repeated roots, and by make, which checks that none are left,
// so both compare the same field.
const auto rootID = [](const SpaceDiscussion& d) -> const std::string& { return d.id; };

}  // namespace

SpaceDiscussion SpaceDiscussion::make(std::string id, std::string title,
                                      std::optional<SpacePersonRef> startedBy,
                                      std::optional<Date> startedAt, std::optional<Date> lastAt,
                                      std::int64_t replies, std::int64_t unread,
                                      std::int64_t waiting, bool archived, bool pinned) {
  VELTO_PRE(!id.empty() && !title.empty(), "a discussion has a root and a name");
  VELTO_PRE(replies >= 0 && unread >= 0 && waiting >= 0, "counts are not negative");
  // The flags come in the other order than the members hold them: named, so they cannot
  // trade places.
  return SpaceDiscussion{.id = std::move(id),
                         .title = std::move(title),
                         .startedBy = std::move(startedBy),
                         .startedAt = startedAt,
                         .lastAt = lastAt,
                         .replies = replies,
                         .unread = unread,
                         .waiting = waiting,
                         .pinned = pinned,
                         .archived = archived};
}

std::optional<SpaceDiscussion> SpaceDiscussion::read(JSONValueRef json) {
  auto id = identifierText(json["rootId"]);
  if (!id) return std::nullopt;
  // Arguments go by position and follow make's order, archived before pinned. The three counts
  // share one type and so do the two flags, so a swapped pair would still compile.
  return make(
      std::move(*id),
      JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledDiscussion)),
      SpacePersonRef::read(json["startedBy"]), reading::time(json["startedAt"]),
      reading::time(json["lastAt"]), reading::countOrDigits(json["replyCount"]),
      reading::countOrDigits(json["unread"]), reading::countOrDigits(json["waiting"]),
      reading::flag(json["archived"]), reading::flag(json["pinned"]));
}

SpaceDiscussions SpaceDiscussions::make(std::string spaceID,
                                        std::optional<std::string> conversationID,
                                        SpaceTally mainChat, std::optional<Date> mainLastAt,
                                        std::vector<SpaceDiscussion> discussions) {
  VELTO_PRE(!spaceID.empty(), "the discussions of a space");
  VELTO_PRE(space_reading::idsAreDistinct(discussions, rootID), "each discussion once");
  return SpaceDiscussions{std::move(spaceID), std::move(conversationID), std::move(mainChat),
                          mainLastAt, std::move(discussions)};
}

SpaceDiscussions SpaceDiscussions::read(JSONValueRef json, const std::string& spaceID) {
  // Tells a missing list from an empty one: an empty array is a space without discussions and
  // reads normally, while an absent or null "discussions" is refused instead of passing for an
  // empty space.
  if (!json["discussions"].array()) throw VeltoError::unreadable("velto_discussion_list");
  auto discussions =
      reading::records(json["discussions"], space_reading::listBound, &SpaceDiscussion::read);
  // Runs before make, whose check only reports a repeated root.
  space_reading::keepFirstOfEachID(discussions, rootID);
  // The caller's id is just the fallback; an id in the answer takes precedence. "mainChat" is read
  // twice, once for its tally and once for its last time, which is held apart from the tally.
  return make(JSONValue::readText(json["spaceId"]).value_or(spaceID),
              identifierText(json["conversationId"]), SpaceTally::read(json["mainChat"]),
              reading::time(json["mainChat"]["lastAt"]), std::move(discussions));
}

// Splits the list into two groups in a single pass and joins them, which keeps the stored order
// inside each group without a sort. With A, B pinned, C archived and D pinned, the result is B, D,
// A. The entries are copies, so the stored list is untouched.
std::vector<SpaceDiscussion> SpaceDiscussions::open() const {
  std::vector<SpaceDiscussion> pinned;
  std::vector<SpaceDiscussion> rest;
  for (const auto& discussion : discussions) {
    // Tested before the pin, so a discussion both archived and pinned stays out.
    if (discussion.archived) continue;
    (discussion.pinned ? pinned : rest).push_back(discussion);
  }
  pinned.insert(pinned.end(), rest.begin(), rest.end());
  return pinned;
}

// A linear search that hands back a copy, so changing the result doesn't alter the list. The
// waiting count below relies on it for its lookup.
std::optional<SpaceDiscussion> SpaceDiscussions::discussion(std::string_view root) const {
  for (const auto& discussion : discussions) {
    if (discussion.id == root) return discussion;
  }
  return std::nullopt;
}

std::int64_t SpaceDiscussions::waiting(std::string_view place) const {
  std::int64_t result = 0;
  // The word for the main chat is tested before the roots, so a discussion whose id happened to be
  // "main" could not be reached through this method.
  if (place == main) {
    result = mainChat.waiting;
  } else if (const auto found = discussion(place)) {
    result = found->waiting;
  }
  // An unknown place leaves the initial 0 in place, so it passes this check and reads as nothing
  // waiting rather than as an error.
  VELTO_POST(result >= 0, "a count");
  return result;
}

}  // namespace velto
