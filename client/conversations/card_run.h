// CardRun: the agent run a card belongs to, and CardBoard: the space board item
// a card stands for.
//
// Not for the runs or boards themselves (client/agents/, client/spaces/).
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_RUN_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_RUN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The run of a card. A plain value.
struct CardRun {
  std::string id;                     // 1 to 200 characters
  std::optional<std::int64_t> number; // the run's sequence number

  // Memberwise. Precondition, reported and changing nothing: "a run is named by
  // its id".
  // An empty run; what a stored form is decoded into.
  CardRun() = default;

  CardRun(std::string id, std::optional<std::int64_t> number);

  // The card's "cycle": the text of "cycleId" (else "id") of at most 200
  // characters and the whole number "seq". None without an id. Never throws.
  [[nodiscard]] static std::optional<CardRun> read(JSONValueRef json);

  friend bool operator==(const CardRun &, const CardRun &) = default;
};

// The space board item of a card. A plain value.
struct CardBoard {
  std::string spaceID; // a 26-character space ULID
  std::string itemID;  // a lowercased UUID

  // The board of readIDs(json), or none.
  [[nodiscard]] static std::optional<CardBoard> make(JSONValueRef json);

  // The space id ("spaceId", else "space_id") as a space ULID and the item id
  // ("itemId", else "item_id") as a UUID in lower case, from a non-empty
  // object. Never throws.
  [[nodiscard]] static std::optional<std::pair<std::string, std::string>>
  readIDs(JSONValueRef json);

  friend bool operator==(const CardBoard &, const CardBoard &) = default;
};

VELTO_STORED_FIELDS(CardRun, id, number)
VELTO_STORED_FIELDS(CardBoard, spaceID, itemID)

// Whether `text` is 26 characters of the ULID alphabet: digits and capitals
// without I, L, O and U.
[[nodiscard]] bool isSpaceULID(std::string_view text);

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_RUN_H_
