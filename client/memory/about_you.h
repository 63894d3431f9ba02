// AboutYou: the short card Velto keeps about the person, as velto_about_you answers: the card
// with its lines (CardLine) or why there is none yet, the version the person last saw, and
// what changed on the card since. Also the person's review of a line (CardChoice) and the
// rule for words the person may give a line (CardChoiceRule).
//
// Not the operations that read, mark and review the card (MemoryAPI, memory_api.h). The
// decoder takes snake_case keys before camelCase ones where a member has both, reads texts
// leniently, and rejects an answer whose parts contradict each other with one of sixteen
// fixed messages, each beginning "About you ".
#ifndef VELTO_CLIENT_MEMORY_ABOUT_YOU_H_
#define VELTO_CLIENT_MEMORY_ABOUT_YOU_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/line_sources.h"
#include "contract/raw_value.h"

namespace velto {

// One line of the card, identified by `id`. A value compared field by field.
struct CardLine {
  // A UUID in either letter case, as sent; compared as an exact text.
  std::string id;
  // Not blank, at most 8,000 UTF-16 code units, untrimmed.
  std::string text;
  // The line is the person's own.
  bool yours = false;
  // The first 10 characters of the server's day or timestamp.
  std::optional<std::string> date;
  std::optional<LineSources> sources;

  friend bool operator==(const CardLine&, const CardLine&) = default;
};

// The answer of velto_about_you. A value compared field by field.
struct AboutYou {
  // The card.
  struct Card {
    // 1 or more.
    std::int64_t version = 1;
    Date writtenAt;
    // At most 200, in the server's order, no two with the same id.
    std::vector<CardLine> lines;
    friend bool operator==(const Card&, const Card&) = default;
  };

  // The last card version the person has seen.
  struct Seen {
    // 1 or more.
    std::int64_t version = 1;
    // None when the server sent none or an unreadable time.
    std::optional<Date> seenAt;
    friend bool operator==(const Seen&, const Seen&) = default;
  };

  // A line on the card whose words changed.
  struct Reworded {
    // The id of a line on the card.
    std::string line;
    // Its earlier words: not blank, at most 8,000 UTF-16 code units, as sent.
    std::string was;
    friend bool operator==(const Reworded&, const Reworded&) = default;
  };

  // A line no longer on the card, identified by `id`.
  struct Dropped {
    std::string id;
    // The words it had: not blank, at most 8,000 UTF-16 code units, as sent.
    std::string text;
    friend bool operator==(const Dropped&, const Dropped&) = default;
  };

  // What changed since the person last saw the card. No line id occurs twice across the
  // three lists.
  struct Changes {
    // The person's first look: every line counts as new.
    bool firstLook = false;
    // Ids of lines new on the card, each on the card.
    std::vector<std::string> added;
    std::vector<Reworded> reworded;
    std::vector<Dropped> dropped;
    friend bool operator==(const Changes&, const Changes&) = default;
  };

  // The most lines of the card and the most entries of each change list.
  static constexpr std::size_t mostLines = 200;
  // The longest text of a line, a waiting note or earlier words, in UTF-16 code units.
  static constexpr std::size_t longestText = 8000;

  std::optional<Card> card;
  // Why there is no card yet; present exactly when `card` is absent. Not blank, as sent.
  std::optional<std::string> waiting;
  std::optional<Seen> seen;
  Changes changes;
  // How many lines are the person's own, as the server counts them; 0 or more.
  std::int64_t ownLines = 0;
  // The line limit the server states beside `ownLines`; above 0.
  std::int64_t maxLines = 1;

  // Whether there is a card and the changes say anything: a first look, or a line added,
  // reworded or dropped.
  [[nodiscard]] bool news() const;

  friend bool operator==(const AboutYou&, const AboutYou&) = default;
};

// Decodes the answer. Throws DecodingError (dataCorrupted, with one of the sixteen "About you
// ..." messages) for an answer whose card, waiting note, seen marker, changes or line counts
// are missing, out of bounds or contradict each other. Never encoded.
template <>
struct StoredCoding<AboutYou> {
  static AboutYou decode(const JSONValue& value, StoredPath& path);
};

// How the person reviews a line of the card; the raw value is the action sent.
enum class CardChoice { withdraw, correct, add };

template <>
struct RawValues<CardChoice> {
  static constexpr std::array values{
      RawCase{CardChoice::withdraw, "withdraw"},
      RawCase{CardChoice::correct, "correct"},
      RawCase{CardChoice::add, "add"},
  };
};

// The static members of CardChoice (an enumeration holds none in C++): the rule of the
// person's words for a line.
struct CardChoiceRule {
  // The most Unicode scalars of a line in the person's words.
  static constexpr std::size_t longest = 200;
  // Whether TakeawayLineRule::isLine accepts `text` (not blank, no control scalar) and it has
  // at most 200 Unicode scalars untrimmed.
  [[nodiscard]] static bool isLine(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_ABOUT_YOU_H_
