// SpaceBoardPage: one read of a board (its revision and at most 100 items) with its reader,
// and BoardHeldCount, how many items of a board were being worked on in one read.
//
// Not the operations that fetch them (SpacesAPI in spaces_api.h, space_board.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_BOARD_PAGE_H_
#define VELTO_CLIENT_SPACES_SPACE_BOARD_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/spaces/board_item.h"

namespace velto {

// One read of a board. A value; equality member by member; safe to share between threads.
struct SpaceBoardPage {
  // The most items one read keeps.
  static constexpr std::size_t maxItems = 100;

  // The board's revision at the time of the read; not negative.
  std::int64_t revision = 0;
  // At most `maxItems` items, each id once, in the order of the answer.
  std::vector<BoardItem> items;
  // The space whose board this is, 26 characters; none for the person's own board.
  std::optional<std::string> spaceID;
  // The answer marks the board as the person's own.
  bool personal = false;

  // A page of the given values. Preconditions "a non-negative revision", "each item once"
  // (ids compared exactly) and "a space's id" (none, or 26 characters passing
  // SpacesAPI::isID) are reported when broken; the page is made all the same.
  [[nodiscard]] static SpaceBoardPage make(std::int64_t revision, std::vector<BoardItem> items,
                                           std::optional<std::string> spaceID, bool personal);

  // The page of a board answer: a whole non-negative "revision" and an "items" array, of
  // which the first 100 elements are read (unreadable items and later repeats of an id are
  // dropped). Throws the unreadable VeltoError naming "the space's board" without them.
  [[nodiscard]] static SpaceBoardPage read(const JSONValue& json);

  friend bool operator==(const SpaceBoardPage&, const SpaceBoardPage&) = default;
};

// How many items of a board were held in one read. A value; equality member by member.
struct BoardHeldCount {
  // The items in state "held" among those read, 0 to 100.
  std::int64_t count = 0;
  // The read listed 100 or more items, so more may be held than counted.
  bool full = false;
  // The revision of the page read; not negative.
  std::int64_t revision = 0;

  // A count of the given values. Preconditions "a count within one read" (0 to 100) and "a
  // revision" (not negative) are reported when broken; the count is made all the same.
  [[nodiscard]] static BoardHeldCount make(std::int64_t count, bool full, std::int64_t revision);

  friend bool operator==(const BoardHeldCount&, const BoardHeldCount&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_BOARD_PAGE_H_
