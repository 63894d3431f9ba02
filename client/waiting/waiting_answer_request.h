// WaitingAnswerRequest: the answer WaitingAPI::answer sends for one action, built with
// designated initialisers:
// `waiting.answer({.action = action, .chosen = "once", .now = now, .zone = "Europe/Berlin"})`.
//
// Not the operation itself (WaitingAPI::answer), whose comment says what each member means.
#ifndef VELTO_CLIENT_WAITING_WAITING_ANSWER_REQUEST_H_
#define VELTO_CLIENT_WAITING_WAITING_ANSWER_REQUEST_H_

#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/waiting/waiting_read_action.h"

namespace velto {

class Clock;

// The arguments of WaitingAPI::answer, by name; `action`, `now` and `zone` are required. A
// value; copying copies the action and the clock's pointer. `clock` is the caller's, read
// during the call only (null: Clock::system()).
struct WaitingAnswerRequest {
  WaitingReadAction action;
  std::optional<std::string> chosen = std::nullopt;
  Date now;
  std::string zone;
  const Clock* clock = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_ANSWER_REQUEST_H_
