// ChatAnswerRequest: how ChatAPI::answer answers a card, built with designated
// initialisers: `chat.answer({.cardID = id, .option = "yes"})`.
//
// Not acting on a card (chat_act_request.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_ANSWER_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_ANSWER_REQUEST_H_

#include <optional>
#include <string>

#include "client/access/velto_tool_scope.h"

namespace velto {

// One answer to a card: an option and/or words. `cardID` is required. A plain value.
struct ChatAnswerRequest {
  // The card, sent exactly as given.
  std::string cardID;
  // The option chosen (1 to 40 characters).
  std::optional<std::string> option = std::nullopt;
  // The words, sent untrimmed; not blank when there is no option.
  std::optional<std::string> text = std::nullopt;
  // The review stamp of an approved scope.
  std::optional<VeltoGrantReview> review = std::nullopt;
  // Hold the answer; sent only when true.
  bool hold = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_ANSWER_REQUEST_H_
