// The rules the operations of the spaces area share: the time-out of every tool call and a
// broken rule that stops an operation. Internal to client/spaces.
//
// Not for the readers, which never throw.
#ifndef VELTO_CLIENT_SPACES_INTERNAL_SPACE_OPERATION_RULES_H_
#define VELTO_CLIENT_SPACES_INTERNAL_SPACE_OPERATION_RULES_H_

#include <cstddef>
#include <string_view>

#include "client/core/text.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

// The area's names for VELTO_REQUIRE and VELTO_ENSURE.
#define VELTO_SPACES_REQUIRE(cond, phrase) VELTO_REQUIRE(cond, phrase)
#define VELTO_SPACES_ENSURE(cond, phrase) VELTO_ENSURE(cond, phrase)

namespace velto::spaces_internal {

// Every tool call of the area waits at most this long, in seconds.
inline constexpr double kTimeout = 30;

// Whether `text` has `min` to `max` characters, counted as given.
[[nodiscard]] inline bool hasCharacters(std::string_view text, std::size_t min, std::size_t max) {
  return text::hasCharacterCount(text, min, max);
}

}  // namespace velto::spaces_internal

#endif  // VELTO_CLIENT_SPACES_INTERNAL_SPACE_OPERATION_RULES_H_
