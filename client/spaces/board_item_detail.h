// BoardItemDetail: one board item as its detail shows it, with the lines of its history
// (BoardHistoryLine), its run log, the question it asks (BoardAsk, BoardAskOption) and the
// agent setup review it points to; and their lenient readers.
//
// Not the item itself (board_item.h) nor the operation that fetches the detail.
#ifndef VELTO_CLIENT_SPACES_BOARD_ITEM_DETAIL_H_
#define VELTO_CLIENT_SPACES_BOARD_ITEM_DETAIL_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/agents/run_log.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/board_item.h"

namespace velto {

// One line of an item's history. A value; equality member by member.
struct BoardHistoryLine {
  // When it happened.
  Date at;
  // The kind of event, 1 to 40 characters as sent.
  std::string what;
  // What was said or done, not blank, at most 20,000 characters as sent.
  std::optional<std::string> text;

  // The line of a non-empty object with a readable "at" time and a "what" of 1 to 40
  // characters; a "text" that is blank or too long is left out. None otherwise.
  [[nodiscard]] static std::optional<BoardHistoryLine> read(JSONValueRef json);

  friend bool operator==(const BoardHistoryLine&, const BoardHistoryLine&) = default;
};

// One answer to an item's question. A value; equality member by member.
struct BoardAskOption {
  // 1 to 40 characters of "a"-"z" and "_".
  std::string id;
  // Trimmed, 1 to 80 characters.
  std::string label;

  friend bool operator==(const BoardAskOption&, const BoardAskOption&) = default;
};

// The question card of an item. A value; equality member by member.
struct BoardAsk {
  // A UUID, lower case.
  std::string id;
  // The question: trimmed, 1 to 200 characters.
  std::string title;
  // 1 to 4 answers, in the order of the answer.
  std::vector<BoardAskOption> options;

  // The card of a non-empty object with a UUID "id", a "title" not blank, and at least one
  // readable option among the first four of "options". The title is cut to 200 characters
  // and each label to 80. None otherwise.
  [[nodiscard]] static std::optional<BoardAsk> read(JSONValueRef json);

  friend bool operator==(const BoardAsk&, const BoardAsk&) = default;
};

// One item in detail. A value; equality member by member.
struct BoardItemDetail {
  // The most history elements looked at.
  static constexpr std::size_t maxHistory = 200;

  BoardItem item;
  // In the order of the answer; at most `maxHistory`.
  std::vector<BoardHistoryLine> history;
  // The step log of the work on the item.
  std::optional<RunLog> log;
  // The question the item asks.
  std::optional<BoardAsk> card;
  // The id of the agent setup review the item points to: a 26-character upper-case ULID.
  std::optional<std::string> setupReviewID;

  // The detail of a board show answer. Throws the unreadable VeltoError naming "the item"
  // when "item" is missing or not a readable item; nothing else can make it fail.
  [[nodiscard]] static BoardItemDetail read(const JSONValue& json);

  friend bool operator==(const BoardItemDetail&, const BoardItemDetail&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_BOARD_ITEM_DETAIL_H_
