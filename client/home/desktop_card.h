// DesktopCard: one card waiting on the person as the desktop home shows it, with its answer
// choices (DesktopCardOption) and the allow and deny choices derived from them; and
// WaitingCards: the waiting cards of the home with how many wait in all.
//
// Not for reading or answering the cards over the network (DesktopAPI) nor for the chat
// card record (client/conversations/card.h).
#ifndef VELTO_CLIENT_HOME_DESKTOP_CARD_H_
#define VELTO_CLIENT_HOME_DESKTOP_CARD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One answer choice of a card. A plain value; equal and hashed over all four fields.
struct DesktopCardOption {
  // What is sent as the option when the card is answered.
  std::string id;
  // The words shown for the choice.
  std::string label;
  // The server's flags, carried as read.
  bool requiresUnlock = false;
  bool destructive = false;

  // The option of its four fields. Precondition "an option has an id and words", reported
  // only: the option is made from the values passed.
  [[nodiscard]] static DesktopCardOption make(std::string id, std::string label,
                                              bool requiresUnlock, bool destructive);

  // An option of a card's "options": a string trimmed (id its first 40 characters, label
  // the whole), or an object with an id ("id", else "value", else "label" strings) and a
  // label ("label", else "title", else the id), neither trimmed, and its two flags. None
  // for anything else, a blank string or an empty id or label. Never throws.
  [[nodiscard]] static std::optional<DesktopCardOption> read(JSONValueRef json);

  friend bool operator==(const DesktopCardOption&, const DesktopCardOption&) = default;
};

// One waiting card, identified by `id`; compared field by field. A plain value.
struct DesktopCard {
  // 1 to 200 characters, as the server gave it.
  std::string id;
  // The server's kind of card, not empty.
  std::string kind;
  // Trimmed, not empty.
  std::string title;
  // Trimmed, not empty when present.
  std::optional<std::string> body;
  // In the server's order.
  std::vector<DesktopCardOption> options;
  // The server's "source", else "edge" with an answer link and "agent" without one.
  std::string source;
  // "waiting" when the server gives none.
  std::string state;
  std::optional<std::string> conversationID;
  std::optional<std::string> agentSlug;
  // The link at which the card is answered at the server's edge, unchanged.
  std::optional<std::string> actionURL;

  // The card of a card object, or none when it has no id of 1 to 200 characters, no kind
  // or no title ("title", "question" or "summary": the first that is a string, trimmed, and
  // not blank). Never throws.
  [[nodiscard]] static std::optional<DesktopCard> read(JSONValueRef json);

  // The card id in an answer link: the path's parts (empty ones dropped) must end in
  // "cards", the id and "answer"; the id has 1 to 64 characters and no space. None
  // otherwise, and for a text that does not parse as a URL.
  [[nodiscard]] static std::optional<std::string> edgeCardID(std::string_view answerURL);

  // `state` is exactly "waiting".
  [[nodiscard]] bool waits() const;
  // The first option whose id, lower-cased, is "allow" or "approve".
  [[nodiscard]] std::optional<DesktopCardOption> allowOption() const;
  // The first option whose id, lower-cased, is "deny" or "decline".
  [[nodiscard]] std::optional<DesktopCardOption> denyOption() const;
  // Both an allow and a deny option exist.
  [[nodiscard]] bool isRequest() const;
  // edgeCardID of `actionURL`.
  [[nodiscard]] std::optional<std::string> edgeCardID() const;

  friend bool operator==(const DesktopCard&, const DesktopCard&) = default;
};

// The cards waiting on the person and how many wait in all. A plain value.
struct WaitingCards {
  std::vector<DesktopCard> cards;
  // Never less than the number of cards listed.
  std::int64_t total = 0;

  // The value of its fields. Precondition "the count covers every card listed", reported
  // only: the value is made from the values passed.
  [[nodiscard]] static WaitingCards make(std::vector<DesktopCard> cards, std::int64_t total);

  friend bool operator==(const WaitingCards&, const WaitingCards&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::DesktopCardOption> {
  std::size_t operator()(const velto::DesktopCardOption& option) const noexcept;
};

#endif  // VELTO_CLIENT_HOME_DESKTOP_CARD_H_
