// ChatCardsRequest: which page of cards ChatAPI::cards lists, built with designated
// initialisers: `chat.cards({.state = CardState::waiting, .limit = 3})`.
//
// Not the page (card_page.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_CARDS_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_CARDS_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/conversations/card_offer.h"
#include "client/core/date.h"

namespace velto {

// One page of cards. `state` is required; the rest narrow or page the list when given.
// A plain value.
struct ChatCardsRequest {
  // Only the cards of this conversation; all conversations when none.
  std::optional<std::string> conversationID = std::nullopt;
  // The cards waiting, or all of them.
  CardState state;
  // The cursor an earlier page gave.
  std::optional<std::string> cursor = std::nullopt;
  // The most cards of the page, 1 to 100.
  std::optional<std::int64_t> limit = std::nullopt;
  // Only cards settled since this time (not after now).
  std::optional<Date> settledSince = std::nullopt;
  // Only the cards that need the person's input.
  bool needsInput = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_CARDS_REQUEST_H_
