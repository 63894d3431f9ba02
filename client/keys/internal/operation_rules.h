// The small rules every operation of KeysAPI applies: its timeout, a broken precondition
// that stops an operation before anything is sent, and an answer that breaks an operation's
// rule. Internal to client/keys.
//
// Not for the records' own readers.
#ifndef VELTO_CLIENT_KEYS_INTERNAL_OPERATION_RULES_H_
#define VELTO_CLIENT_KEYS_INTERNAL_OPERATION_RULES_H_

#include <string_view>

#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto::keys_internal {

// Every tool call of the area waits at most this long, in seconds.
inline constexpr double kTimeout = 30;

// An answer the server sent that decodes but breaks the operation's rule: unreadable,
// naming the tool or route. Never a contract check, so bad server data cannot stop the app.
inline void requireAnswer(bool holds, std::string_view answerTo) {
  if (!holds) throw VeltoError::unreadable(answerTo);
}

}  // namespace velto::keys_internal

#endif  // VELTO_CLIENT_KEYS_INTERNAL_OPERATION_RULES_H_
