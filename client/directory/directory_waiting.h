// What waits on the person as the directory answer tells it: the total under "waiting"
// (DirectoryWaitingTotal) and the rows of "waitingOnYou" (DirectoryWaiting), each with the
// card or record behind it (DirectoryWaitingItem), with their lenient readers.
//
// Not the waiting list's own read (client/waiting/).
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_WAITING_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_WAITING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/card_run.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/waiting/waiting_read_action.h"

namespace velto {

// The answer's total of waiting things. Broken rules are reported; the value is made as given.
struct DirectoryWaitingTotal {
  bool known = false;
  std::int64_t count = 0;
  std::int64_t older = 0;
  std::int64_t olderDays = 14;
  bool truncated = false;

  // The most things the total counts, and the days "older" is measured in when none are said.
  static constexpr std::int64_t maxCount = 1'000'000;
  static constexpr std::int64_t defaultOlderDays = 14;

  // Reports "counts, no more older than wait" and "a number of days" (1 to 365).
  DirectoryWaitingTotal(bool known, std::int64_t count, std::int64_t older,
                        std::int64_t olderDays, bool truncated);

  // The total of an object; none for anything else. A count outside 0 to 1,000,000 reads as
  // 0 and not known; "older" is capped at the count.
  [[nodiscard]] static std::optional<DirectoryWaitingTotal> read(JSONValueRef value);

  friend bool operator==(const DirectoryWaitingTotal&, const DirectoryWaitingTotal&) = default;
};

// The card in Core, or the record kept by edge, behind one waiting row.
struct DirectoryWaitingItem {
  std::string id;
  std::string kind;
  std::string source;
  std::optional<std::string> cardID;
  std::optional<std::string> edgeRef;
  // At most 8.
  std::optional<std::vector<WaitingReadAction>> actions;
  std::optional<Date> heldUntil;
  std::optional<std::string> waitingID;
  std::optional<std::string> who;
  // The board item it belongs to; set by the reader after the item is made.
  std::optional<CardBoard> board;

  // Reports "an item by its id, kind and source", "a card in Core or a record of edge's",
  // "a few answers" and "ids and names are words"; the item is made as given, without a
  // board.
  DirectoryWaitingItem(std::string id, std::string kind, std::string source,
                       std::optional<std::string> cardID, std::optional<std::string> edgeRef,
                       std::optional<std::vector<WaitingReadAction>> actions,
                       std::optional<Date> heldUntil, std::optional<std::string> waitingID,
                       std::optional<std::string> who);

  // The waiting id when there is one, else the id.
  [[nodiscard]] const std::string& key() const& { return waitingID ? *waitingID : id; }
  const std::string& key() const&& = delete;  // would dangle

  // The item of a non-empty object with an "id" of at most 400 characters and a "cardId" or
  // "edgeRef" of at most 200; none otherwise.
  [[nodiscard]] static std::optional<DirectoryWaitingItem> read(JSONValueRef value);

  friend bool operator==(const DirectoryWaitingItem&, const DirectoryWaitingItem&) = default;
};

// One waiting row: a place to open and how many things wait there. Identified by `key`.
struct DirectoryWaiting {
  std::string key;
  std::string kind;
  std::string place;
  std::optional<std::string> ask;
  std::optional<Date> at;
  std::int64_t count = 1;
  std::optional<std::string> conversationID;
  std::optional<std::string> spaceID;
  std::optional<std::string> discussionID;
  std::optional<std::string> messageID;
  std::optional<Date> oldestAt;
  std::int64_t older = 0;
  std::optional<Date> dueAt;
  std::optional<DirectoryWaitingItem> item;

  // Reports "a place, by its key and words", "something waits", "somewhere to open" and
  // "no more older than wait"; the row is made as given.
  DirectoryWaiting(std::string key, std::string kind, std::string place,
                   std::optional<std::string> ask, std::optional<Date> at, std::int64_t count,
                   std::optional<std::string> conversationID, std::optional<std::string> spaceID,
                   std::optional<std::string> discussionID, std::optional<std::string> messageID,
                   std::optional<Date> oldestAt, std::int64_t older, std::optional<Date> dueAt,
                   std::optional<DirectoryWaitingItem> item);

  [[nodiscard]] const std::string& id() const& { return key; }
  const std::string& id() const&& = delete;  // would dangle

  // The row of a non-empty object with a "key" of at most 260 characters, a "where", a
  // "count" of at least 1 and a "conversationId" or "spaceId"; none otherwise. A missing kind
  // is "velto"; an unreadable item leaves the row without one.
  [[nodiscard]] static std::optional<DirectoryWaiting> read(JSONValueRef value);

  friend bool operator==(const DirectoryWaiting&, const DirectoryWaiting&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_WAITING_H_
