// The small rules every operation of KeysAPI applies: lengths in characters, a broken
// precondition that stops an operation before anything is sent, and an answer that breaks
// an operation's rule. Internal to client/keys.
//
// Not for the records' own readers.
#ifndef VELTO_CLIENT_KEYS_INTERNAL_OPERATION_RULES_H_
#define VELTO_CLIENT_KEYS_INTERNAL_OPERATION_RULES_H_

#include <cstddef>
#include <string_view>

#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto::keys_internal {

// Every tool call of the area waits at most this long, in seconds.
inline constexpr double kTimeout = 30;

// Whether `text` holds `min` to `max` characters as a person sees them.
[[nodiscard]] inline bool holds(std::string_view text, std::size_t min, std::size_t max) {
  return text::hasCharacterCount(text, min, max);
}

// An answer the server sent that decodes but breaks the operation's rule: unreadable,
// naming the tool or route. Never a contract check, so bad server data cannot stop the app.
inline void requireAnswer(bool holds, std::string_view answerTo) {
  if (!holds) throw VeltoError::unreadable(answerTo);
}

}  // namespace velto::keys_internal

#endif  // VELTO_CLIENT_KEYS_INTERNAL_OPERATION_RULES_H_
