// CallFailureAnswer: the parts of an answer outside 2xx that CallFailure::ofAnswer turns into
// a failure, built with designated initialisers:
// `CallFailure::ofAnswer({.status = 503, .body = body, .answerTo = "file upload"})`.
//
// Not the turn itself (CallFailure::ofAnswer), whose comment says what each member means,
// nor a whole answer (http_answer.h).
#ifndef VELTO_CLIENT_CORE_CALL_FAILURE_ANSWER_H_
#define VELTO_CLIENT_CORE_CALL_FAILURE_ANSWER_H_

#include <optional>
#include <string>

#include "client/core/date.h"

namespace velto {

// The arguments of CallFailure::ofAnswer, by name; `status`, `body` and `answerTo` are
// required. A plain value; `now` is taken when the record is made.
struct CallFailureAnswer {
  int status;
  std::string body;
  std::optional<std::string> retryAfter = std::nullopt;
  std::string answerTo;
  Date now = Date::clock::now();
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CALL_FAILURE_ANSWER_H_
