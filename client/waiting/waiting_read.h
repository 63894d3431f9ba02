// WaitingRead: everything that waits on the person as one plain value, read from the answer
// of GET /api/v1/waiting: the groups of items with their folds (WaitingReadGroup), what was
// answered today (WaitingReadAnswered), what Velto cleared away itself (WaitingReadCleared),
// Core's notes on gaps, and the count. Lenient: every text is trimmed and bounded, every list
// cut to its bound before it is read, anything malformed left out and the dropped items
// counted; strict only in that the answer holds a list of groups and an item occurs once.
//
// Not the request (WaitingAPI::read in waiting_api.h) nor answering an action.
#ifndef VELTO_CLIENT_WAITING_WAITING_READ_H_
#define VELTO_CLIENT_WAITING_WAITING_READ_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/waiting/waiting_read_action.h"
#include "client/waiting/waiting_read_fold.h"
#include "client/waiting/waiting_read_item.h"

namespace velto {

// A section of what waits; identified by `id`. A value; equality member by member.
struct WaitingReadGroup {
  // 1 to 80 characters; the title when the answer gives no usable id.
  std::string id;
  // 1 to 80 characters.
  std::string title;
  // In the answer's order; may be empty.
  std::vector<WaitingReadItem> items;
  // 1 to 400 characters.
  std::optional<std::string> note;
  // At most 50.
  std::vector<WaitingReadFold> folds;

  // Builds the group from its fields unchanged. Precondition "a fold holds the group's
  // items, each in one fold" (every id of every fold names one of `items`, and no id occurs
  // twice across the folds) is reported when broken; the group is built all the same.
  WaitingReadGroup(std::string id, std::string title, std::vector<WaitingReadItem> items,
                   std::optional<std::string> note, std::vector<WaitingReadFold> folds);

  friend bool operator==(const WaitingReadGroup&, const WaitingReadGroup&) = default;
};

// Something answered today; identified by `id`. A value; equality member by member.
struct WaitingReadAnswered {
  // 1 to 400 characters.
  std::string id;
  // 1 to 2000 characters.
  std::string title;
  // The answer given, 1 to 400 characters.
  std::optional<std::string> answer;
  std::optional<Date> at;
  // A site path.
  std::optional<std::string> href;
  // The action that takes the answer back.
  std::optional<WaitingReadAction> undo;

  friend bool operator==(const WaitingReadAnswered&, const WaitingReadAnswered&) = default;
};

// Something Velto cleared away on its own; identified by `id`. A value; equality member by
// member.
struct WaitingReadCleared {
  // The most actions looked at.
  static constexpr std::size_t maxActions = 4;

  // 1 to 400 characters: what bringing the item back sends.
  std::string id;
  // 1 to 2000 characters.
  std::string title;
  // A plain display name, 1 to 200 characters.
  std::optional<std::string> who;
  // Core's words about the clearing, 1 to 400 characters.
  std::string words;
  // A site path.
  std::optional<std::string> href;
  // The first of its first 4 actions that calls a tool.
  std::optional<WaitingReadAction> bringBack;

  // The entry of a JSON object with an "id" (a text of at most 400 characters), a "title" (at
  // most 2000) and "words" (at most 400); none for anything else.
  [[nodiscard]] static std::optional<WaitingReadCleared> read(JSONValueRef json);

  friend bool operator==(const WaitingReadCleared&, const WaitingReadCleared&) = default;
};

// Everything that waits on the person. A value; equality member by member; safe to share
// between threads.
struct WaitingRead {
  // The bounds each list is cut to before it is read.
  static constexpr std::size_t maxGroups = 12;
  static constexpr std::size_t maxGroupItems = 200;
  static constexpr std::size_t maxAnswered = 50;
  static constexpr std::size_t maxCleared = 100;
  static constexpr std::size_t maxGaps = 10;
  // The largest count taken as Core gives it.
  static constexpr std::int64_t maxCount = 100'000;
  // The page where the person can ask to be asked less, when the answer names none.
  static constexpr std::string_view defaultAskLess = "/sharing/people";
  // The name the unreadable failure gives the answer.
  static constexpr std::string_view answerName = "GET /api/v1/waiting";

  // How many things wait, as Core counts them (0 to 100000); the items shown plus
  // `unreadable` when Core gave no usable count; none when Core said null.
  std::optional<std::int64_t> count;
  // At most 12, in the answer's order.
  std::vector<WaitingReadGroup> groups;
  // At most 50, each id once.
  std::vector<WaitingReadAnswered> answered;
  // Core's notes on gaps in what the read covers: at most 10, each 1 to 400 characters.
  std::vector<std::string> gaps;
  // The items Core sent that were dropped: unreadable, repeated, or in a group without a
  // title. Elements cut by a bound are not counted.
  std::int64_t unreadable = 0;
  // A site path.
  std::string askLess{defaultAskLess};
  // Core says the read is cut short.
  bool truncated = false;
  // At most 100, each id once.
  std::vector<WaitingReadCleared> cleared;

  // The read of the answer of GET /api/v1/waiting. Throws VeltoError unreadable naming
  // "GET /api/v1/waiting" when the answer is not an object or its "groups" is not an array.
  // Postconditions "each waiting item once" and "counts are not negative" (they hold by
  // construction) throw UnexpectedFailure after the violation is reported.
  [[nodiscard]] static WaitingRead of(JSONValueRef answer);

  // The number of items over all groups. A folded item is an item of its group and counts
  // once; folds add nothing.
  [[nodiscard]] std::int64_t shown() const;

  // This read without the answered item or fold `id`: a fold with that id (the first, over
  // the groups and their folds in order) takes all of its items and itself off, else the
  // item with that id goes. Groups left without items go with their notes and folds, the
  // other folds keep only the items still there (a fold left empty goes), and `count`, when
  // present, goes down by the removed items that were counted, never below 0. Everything
  // else is kept. An empty id breaks "an item or fold id to remove" (reported) and removes
  // nothing.
  [[nodiscard]] WaitingRead withoutItem(std::string_view id) const;

  // The action that takes back the held answer of `item`: its first action with the id
  // "undo" that calls a tool; none when there is none or the item holds no answer
  // (`heldUntil` absent).
  [[nodiscard]] static std::optional<WaitingReadAction> undoOf(const WaitingReadItem& item);

  // The org a site link names: the one "org" query value (percent-decoded) of a URL
  // reference without scheme or host, when it has 1 to 64 characters and no white space,
  // newline or control character. None for a text that is not a URL reference, for a link
  // to elsewhere, and for no "org" value or two or more (an "org" without "=" gives none).
  //   org("/chat/a?org=acme") -> "acme";  org("/chat/a?org=a&org=b") -> none
  [[nodiscard]] static std::optional<std::string> org(std::string_view opening);

  // WaitingReadAction::read, offered on the read.
  [[nodiscard]] static std::optional<WaitingReadAction> action(JSONValueRef json);

  // The value when it is a string that is a site path, taken unchanged: it begins with "/"
  // but not with "//" or "/\", has at most 2000 characters and holds no white space,
  // newline, control or format character.
  [[nodiscard]] static std::optional<std::string> path(JSONValueRef json);

  friend bool operator==(const WaitingRead&, const WaitingRead&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_READ_H_
