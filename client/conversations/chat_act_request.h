// ChatActRequest: how ChatAPI::act acts on a card, built with designated initialisers:
// `chat.act({.cardID = id, .action = CardAction::send, .version = v})`.
//
// Not answering a card (chat_answer_request.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_ACT_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_ACT_REQUEST_H_

#include <optional>
#include <string>

#include "client/core/card_action.h"

namespace velto {

// One act on a card. `cardID` and `action` are required. A plain value.
struct ChatActRequest {
  // The card, sent exactly as given.
  std::string cardID;
  // What to do.
  CardAction action;
  // Until when a snooze lasts (1 to 40 characters).
  std::optional<std::string> until = std::nullopt;
  // The draft version shown; a send names it.
  std::optional<std::string> version = std::nullopt;
  // The draft's body; an edit gives one that is not empty.
  std::optional<std::string> body = std::nullopt;
  // Hold a send or a discard; sent only when true.
  bool hold = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_ACT_REQUEST_H_
