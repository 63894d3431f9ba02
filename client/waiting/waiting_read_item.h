// WaitingReadItem: one thing that waits on the person (a card, a question, an ask), with its
// parts: who it is from (WaitingReadWho), the face of a card (WaitingReadCard), where a
// counted ask was made (WaitingReadPlace) and the org it belongs to (WaitingReadOrg). Read
// leniently from the item objects of the waiting read.
//
// Not the read as a whole (waiting_read.h) nor folds of items (waiting_read_fold.h).
#ifndef VELTO_CLIENT_WAITING_WAITING_READ_ITEM_H_
#define VELTO_CLIENT_WAITING_WAITING_READ_ITEM_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/waiting/waiting_read_action.h"
#include "contract/raw_value.h"

namespace velto {

// Who or what an item or a fold is from. A value; equality member by member.
struct WaitingReadWho {
  // Wire words "person", "agent", "velto", "space" and "connection"; anything else is
  // other.
  enum class Kind { person, agent, velto, space, connection, other };

  // The display name, 0 to 200 characters; empty when the answer gives none.
  std::string name;
  Kind kind = Kind::other;

  // The who of a JSON object: "kind" compared exactly, "name" trimmed. A missing value or one
  // that is not an object gives the empty name and other. Never none.
  [[nodiscard]] static WaitingReadWho read(JSONValueRef json);

  friend bool operator==(const WaitingReadWho&, const WaitingReadWho&) = default;
};

// The face of a card item. A value; equality member by member.
struct WaitingReadCard {
  // The most lines read.
  static constexpr std::size_t maxLines = 6;

  // The card's short label, 1 to 80 characters.
  std::string pill;
  // Shown in the warning tone ("tone" is "warn").
  bool warn = false;
  // At most 6 lines, each 1 to 400 characters.
  std::vector<std::string> lines;
  // A quoted passage, 1 to 400 characters.
  std::optional<std::string> quote;
  // What the card asks, 1 to 400 characters.
  std::string asked;

  // The card of a JSON object with a "pill" text of at most 80 characters and an "asked"
  // text of at most 400; none for anything else.
  [[nodiscard]] static std::optional<WaitingReadCard> read(JSONValueRef json);

  friend bool operator==(const WaitingReadCard&, const WaitingReadCard&) = default;
};

// Where a counted ask was made. A value; equality member by member.
struct WaitingReadPlace {
  // The conversation: 1 to 210 characters with no white space.
  std::string conversationID;
  // The discussion in it, 1 to 210 characters.
  std::optional<std::string> discussionID;
  // The directory row the ask belongs to: "velto" or a placeable directory row key.
  std::optional<std::string> rowKey;

  // The place of a JSON object whose "conversationId" is a text of at most 210 characters
  // with no white space once trimmed; none for anything else. A "rowKey" that is neither
  // "velto" nor placeable is left out and the place stays.
  [[nodiscard]] static std::optional<WaitingReadPlace> read(JSONValueRef json);

  friend bool operator==(const WaitingReadPlace&, const WaitingReadPlace&) = default;
};

// The organisation an item belongs to. A value; equality member by member.
struct WaitingReadOrg {
  // 1 to 64 characters, no white space, newline, control or format character.
  std::string id;
  // 1 to 200 characters.
  std::string name;

  // Builds the org from its fields unchanged. Preconditions "an org by its id" and "words to
  // show" are reported when broken; the org is built all the same.
  WaitingReadOrg(std::string id, std::string name);

  // The org of a JSON object whose "id" is a string that follows the id rule as sent (not
  // trimmed) and whose "name" is a text of at most 200 characters; none for anything else.
  [[nodiscard]] static std::optional<WaitingReadOrg> read(JSONValueRef json);

  friend bool operator==(const WaitingReadOrg&, const WaitingReadOrg&) = default;
};

// One thing that waits on the person; identified by `id`. A value; equality member by member.
struct WaitingReadItem {
  // The most actions read.
  static constexpr std::size_t maxActions = 20;

  // 1 to 400 characters; unique in a read. A card item's id is "card:" and the card's id.
  std::string id;
  // Core's kind word, 0 to 80 characters.
  std::string kind;
  WaitingReadWho who;
  // 1 to 2000 characters.
  std::string title;
  // 1 to 2000 characters.
  std::optional<std::string> detail;
  std::optional<Date> at;
  // A site path that opens the item.
  std::optional<std::string> href;
  // At most 20.
  std::vector<WaitingReadAction> actions;
  std::optional<WaitingReadCard> card;
  // Set while an answer to the item is held and can still be undone.
  std::optional<Date> heldUntil;
  // Whether the item counts as an ask of the person.
  bool counted = true;
  // Where the ask was made; only for a counted item.
  std::optional<WaitingReadPlace> place;
  std::optional<Date> dueAt;
  std::optional<WaitingReadOrg> org;
  // The reason in words, 1 to 2000 characters.
  std::optional<std::string> why;

  // The item of a JSON object with an "id" text of at most 400 characters and a "title" of
  // at most 2000; none for anything else. Everything else is read leniently: a part that does
  // not read is left out, "counted" is true unless it is false, and "place" is read only for
  // a counted item.
  [[nodiscard]] static std::optional<WaitingReadItem> read(JSONValueRef json);

  friend bool operator==(const WaitingReadItem&, const WaitingReadItem&) = default;
};

template <>
struct RawValues<WaitingReadWho::Kind> {
  using T = WaitingReadWho::Kind;
  static constexpr std::array values{RawCase{T::person, "person"}, RawCase{T::agent, "agent"},
                                     RawCase{T::velto, "velto"},   RawCase{T::space, "space"},
                                     RawCase{T::connection, "connection"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_READ_ITEM_H_
