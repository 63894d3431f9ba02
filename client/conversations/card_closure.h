// CardClosure: how a card was settled (the board event, who settled it, when,
// with which answer), and CardCleared: the item Velto cleared the card for.
//
// Not for settling a card; the card operations do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_CLOSURE_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_CLOSURE_H_

#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The item a card was cleared for and the words about it. A plain value.
struct CardCleared {
  std::string item; // "card:<id>" or "question:<id>", the id 1 to 300 non-space
                    // characters
  std::string words; // 1 to 400 characters on one line

  // An object whose "item" string (as sent) has the item form and whose "words"
  // string, trimmed, has 1 to 400 characters and no line break. Never throws.
  [[nodiscard]] static std::optional<CardCleared> read(JSONValueRef json);

  friend bool operator==(const CardCleared &, const CardCleared &) = default;
};

// How a card was settled; every field optional. A plain value.
struct CardClosure {
  std::optional<std::string> event; // at most 200 characters
  std::optional<std::string> actor; // at most 200 characters
  std::optional<Date> at;
  std::optional<std::string> answer; // at most 200 characters
  std::optional<CardCleared> cleared;

  static constexpr std::size_t maximumText = 200;

  // Memberwise; event, actor and answer are cut to their first 200 characters.
  // An empty closure; what a stored form is decoded into.
  CardClosure() = default;

  CardClosure(std::optional<std::string> event,
              std::optional<std::string> actor, std::optional<Date> at,
              std::optional<std::string> answer,
              std::optional<CardCleared> cleared);

  // The closure of a card object: its "boardState" (else "board_state") event,
  // actor and time (else the card's "settledAt"/"settled_at"), its "answer" and
  // its "clearedByVelto"/"cleared_by_velto". None when every part is none.
  // Never throws.
  [[nodiscard]] static std::optional<CardClosure> read(JSONValueRef card);

  friend bool operator==(const CardClosure &, const CardClosure &) = default;
};

VELTO_STORED_FIELDS(CardCleared, item, words)
VELTO_STORED_FIELDS(CardClosure, event, actor, at, answer, cleared)

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_CLOSURE_H_
