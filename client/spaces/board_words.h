// BoardWords: the fixed texts of a board (buttons, headings, the kinds of work an item needs
// with their labels), the shortening of a text to one line, the move link of an item, and
// the idempotency keys of board writes.
//
// Not the derived words of one item (BoardItem::line and its neighbours in board_item.h),
// though they are defined beside these texts in board_words.cpp.
#ifndef VELTO_CLIENT_SPACES_BOARD_WORDS_H_
#define VELTO_CLIENT_SPACES_BOARD_WORDS_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/spaces/board_item.h"

namespace velto {

// The board's words. Static members only; pure and safe from any thread.
struct BoardWords {
  // One kind of work an item needs: its wire value, its label, what the row says it needs
  // ("needs Memory") and the fact shown to whoever takes it.
  struct Need {
    std::string_view kind;
    std::string_view label;
    std::optional<std::string_view> needsWords;
    std::optional<std::string_view> fact;
  };

  // The kinds of work, in the order a board offers them.
  static constexpr std::array<Need, 6> needs{{
      {"answer", "Answer", std::nullopt, std::nullopt},
      {"memory", "From memory", "needs Memory", std::nullopt},
      {"start_work", "Repository work", "needs Folders", std::nullopt},
      {"sends_as_you", "Sends as you", std::nullopt,
       "Whoever takes it, their agent asks them first: it sends as them."},
      {"spends_or_deletes", "Spends or deletes", std::nullopt,
       "Whoever takes it, their agent asks them first: it spends money or deletes something."},
      {"gives_access", "Gives access", std::nullopt,
       "Whoever takes it, their agent asks them first: it gives someone access."},
  }};

  static constexpr std::string_view move = "Move to a space…";
  static constexpr std::string_view empty =
      "Put work here. Your Velto, your agents and the people in this space take it.";
  static constexpr std::string_view waiting = "Waiting on a person";
  static constexpr std::string_view now = "Now";
  static constexpr std::string_view ready = "Ready for someone to take";
  static constexpr std::string_view done = "Done";
  // The section titles in board order.
  static constexpr std::array<std::string_view, 4> sections{waiting, now, ready, done};
  static constexpr std::string_view put = "Put work on the board";
  static constexpr std::string_view open = "Open";
  static constexpr std::string_view comment = "Comment…";
  static constexpr std::string_view giveBack = "Give it back";
  static constexpr std::string_view giveTo = "Give it to…";
  static constexpr std::string_view takeBack = "Take it back";
  static constexpr std::string_view stop = "Stop";
  static constexpr std::string_view take = "Take it";
  static constexpr std::string_view veltoTake = "Have my Velto take it";
  static constexpr std::string_view putBack = "Put it back";
  static constexpr std::string_view next = "Have my Velto take the next one";
  static constexpr std::string_view commentHint =
      "It goes in the item's log. Whoever holds it reads it at its next step; nothing new "
      "starts.";

  // Whether `kind` is one of the kinds of `needs`.
  [[nodiscard]] static bool isNeed(std::string_view kind);
  // The label of a kind; a kind not in `needs` gives the kind itself.
  [[nodiscard]] static std::string label(std::string_view kind);
  // What a row says the kind needs; none for most kinds.
  [[nodiscard]] static std::optional<std::string> needsWords(std::string_view kind);
  // The fact shown to whoever takes an item of the kind; none for most kinds.
  [[nodiscard]] static std::optional<std::string> fact(std::string_view kind);

  // Whether the item may be moved to another space: not "done" and not "needs_person".
  [[nodiscard]] static bool movable(const BoardItem& item);
  // The in-app path that opens the move of `item` in `space`:
  // "/spaces/<space>/board?item=<item>&move=1", the space percent-encoded as a path segment
  // and the item as a query value, so neither can change the path or the query.
  // Precondition "a space and an item" (both not empty) is reported; the path is built anyway.
  [[nodiscard]] static std::string moveHref(std::string_view space, std::string_view item);
  // `text` as one short line: white space runs (line breaks included) become one space, the
  // ends are dropped, and a result over `limit` characters is cut at its last space within
  // the first `limit` characters (or at `limit` when there is none) and ends in "…".
  [[nodiscard]] static std::string oneLine(std::string_view text, std::size_t limit);
  // A fresh idempotency key: "app:" and a new random UUID in upper case.
  [[nodiscard]] static std::string key();
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_BOARD_WORDS_H_
