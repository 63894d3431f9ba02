// WaitingReadFold: several items of one group of the waiting read shown as one row, read
// from a group's folds against the items the group kept, so that every item is in at most
// one fold and a fold names only items of its own group.
//
// Not a group (waiting_read.h): a group holds its items and its folds.
#ifndef VELTO_CLIENT_WAITING_WAITING_READ_FOLD_H_
#define VELTO_CLIENT_WAITING_WAITING_READ_FOLD_H_

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/waiting/waiting_read_action.h"
#include "client/waiting/waiting_read_item.h"

namespace velto {

// Items of one group shown as one row; identified by `id`. A value; equality member by
// member.
struct WaitingReadFold {
  // The most folds read of one group, item ids read of one fold, and actions of one fold.
  static constexpr std::size_t maxFolds = 50;
  static constexpr std::size_t maxItemIDs = 200;
  static constexpr std::size_t maxActions = 10;

  // 1 to 400 characters.
  std::string id;
  // Core's kind word, 0 to 80 characters.
  std::string kind;
  WaitingReadWho who;
  // 1 to 400 characters.
  std::string title;
  // The oldest time among the folded items, as Core gives it.
  std::optional<Date> oldestAt;
  // At least one, each once, each the id of an item of the same group.
  std::vector<std::string> itemIDs;
  // At most 10.
  std::vector<WaitingReadAction> actions;
  // Core marks the fold as a review.
  bool review = false;

  // The folds of a group's "folds" value against `items`, the group's kept items, in order.
  // Of the first 50 elements, each object with an "id" and a "title" (texts of at most 400
  // characters) becomes a fold of the item ids among the first 200 of its "itemIds" that are
  // strings naming, exactly and untrimmed, an item of `items` that no earlier fold took; a
  // fold left without ids is skipped. Anything that is not an array gives no folds.
  [[nodiscard]] static std::vector<WaitingReadFold> read(JSONValueRef json,
                                                         const std::vector<WaitingReadItem>& items);

  // This fold holding only its item ids that are in `keep`, in their order, every other
  // field unchanged; none when no id stays.
  [[nodiscard]] std::optional<WaitingReadFold> narrowed(
      const std::unordered_set<std::string>& keep) const;

  // The card ids of the fold's items, in order: each item id that begins with "card:",
  // without those five characters, kept when 1 to 64 characters are left.
  [[nodiscard]] std::vector<std::string> cardIDs() const;

  friend bool operator==(const WaitingReadFold&, const WaitingReadFold&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_READ_FOLD_H_
